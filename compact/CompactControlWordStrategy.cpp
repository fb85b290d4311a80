/*
 * Turns panel commands, the apply step and the end of a download into ordered lists of
 * control-word frames, each with false as its second field and a sequence tag.
 */
#include "compact/CompactControlWordStrategy.h"

#include "engine/KorvexView.h"

QList<ControlWordFrame> CompactControlWordStrategy::CommandFrames(int nCommand) const
{
    switch (nCommand) {
    case CMD_FAULT_RESET: return {{CW_FAULT_RESET, false, SEQ_CW_CLEAR}, {CW_STOP, false, SEQ_CW_COMMAND}};
    case CMD_SAVE_PARAMS: return {{CW_SAVE_PARAMS, false, SEQ_CW_COMMAND}};
    case CMD_FORWARD: return {{CW_RUN_FWD, false, SEQ_CW_COMMAND}};
    case CMD_REVERSE: return {{CW_RUN_REV, false, SEQ_CW_COMMAND}};
    case CMD_JOG: return {{CW_JOG, false, SEQ_JOG}};
    case CMD_STOP: return {{CW_STOP, false, SEQ_JOG}};
    // A command with no case here gives an empty list, so nothing is written for it.
    default: return {};
    }
}

QList<ControlWordFrame> CompactControlWordStrategy::ApplyFrames(unsigned nControlWord) const
{
    // The polled word with the apply bit OR-ed in comes first, then the apply word alone; an input
    // of 8 is written as 8 | CW_APPLY.
    return {{nControlWord | CW_APPLY, false, SEQ_CW_APPLY}, {CW_APPLY, false, SEQ_CW_COMMAND}};
}

QList<ControlWordFrame> CompactControlWordStrategy::DownloadApplyFrames() const
{
    return {{CW_APPLY, false, SEQ_DOWNLOAD_CW_CLEAR}, {CW_APPLY, false, SEQ_DOWNLOAD_CW_APPLY}};
}
