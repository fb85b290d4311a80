#pragma once
// The compact edition's control words: each a single-register write of the
// word alone. A fault reset is followed by a stop word; the apply step
// writes the polled word with the apply bit, then the apply word alone; a
// download ends with the apply word twice.
#include "engine/ControlWordStrategy.h"

class CompactControlWordStrategy : public ControlWordStrategy
{
public:
    QList<ControlWordFrame> CommandFrames(int nCommand) const override;
    QList<ControlWordFrame> ApplyFrames(unsigned nControlWord) const override;
    QList<ControlWordFrame> DownloadApplyFrames() const override;
};
