#pragma once
// The full edition's control words: every command starts with a stop word,
// written as a block with the enable register; the command word follows in
// a block too, except jog and stop, which go alone and repeat.
#include "engine/ControlWordStrategy.h"

class FullControlWordStrategy : public ControlWordStrategy
{
public:
    QList<ControlWordFrame> CommandFrames(int nCommand) const override;
    QList<ControlWordFrame> ApplyFrames(unsigned nControlWord) const override;
    QList<ControlWordFrame> DownloadApplyFrames() const override;
};
