#pragma once
// How an edition puts its drive's control word on the wire: the frames that
// carry a command, those of the apply step after a parameter that needs it,
// and those that end a download, each with the sequence state that awaits
// its reply. The full edition writes the word with its enable register in
// one block and a stop word first; the compact edition writes the word
// alone, with single-register writes, and its own apply steps.
//
// The engine sends the frames in order, each after the drive's reply to the
// one before; the register map of the edition's profile says where the
// word goes.
#include <QList>

#include "engine/EngineTypes.h"

// One write of the control word.
struct ControlWordFrame
{
    unsigned nWord = CW_STOP;
    // A block write of the word and its enable register (1); otherwise a
    // single-register write of the word alone.
    bool bBlock = false;
    // The sequence state that awaits the drive's reply to this frame.
    int nSeqState = SEQ_CW_COMMAND;
};

class ControlWordStrategy
{
public:
    virtual ~ControlWordStrategy() = default;

    // The frames of a command (a ControlCommand of the engine), in the
    // order they are sent. The last frame of a jog goes out again while the
    // jog is held; that of a stop until the drive echoes it.
    virtual QList<ControlWordFrame> CommandFrames(int nCommand) const = 0;
    // The frames that make the drive take over a parameter just written;
    // nControlWord is the control word the drive last reported.
    virtual QList<ControlWordFrame> ApplyFrames(unsigned nControlWord) const = 0;
    // The frames that make the drive take over a whole download.
    virtual QList<ControlWordFrame> DownloadApplyFrames() const = 0;
};
