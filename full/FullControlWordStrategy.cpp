/*
 * Builds the lists of control-word frames the engine writes to run a drive command, to apply
 * parameters and to finish a download. Every list opens with a stop word.
 */
#include "full/FullControlWordStrategy.h"

#include "engine/KorvexView.h"

namespace {

constexpr ControlWordFrame STOP_BLOCK{CW_STOP, true, SEQ_CW_CLEAR};

} // namespace

QList<ControlWordFrame> FullControlWordStrategy::CommandFrames(int nCommand) const
{
    switch (nCommand) {
    case CMD_FAULT_RESET: return {STOP_BLOCK, {CW_FAULT_RESET, true, SEQ_CW_COMMAND}};
    case CMD_SAVE_PARAMS: return {STOP_BLOCK, {CW_SAVE_PARAMS, true, SEQ_CW_COMMAND}};
    case CMD_FORWARD: return {STOP_BLOCK, {CW_RUN_FWD, true, SEQ_CW_COMMAND}};
    case CMD_REVERSE: return {STOP_BLOCK, {CW_RUN_REV, true, SEQ_CW_COMMAND}};
    case CMD_JOG: return {STOP_BLOCK, {CW_JOG, false, SEQ_JOG}};
    case CMD_STOP: return {STOP_BLOCK, {CW_STOP, false, SEQ_JOG}};
    // An unknown command number yields an empty frame list.
    default: return {};
    }
}

QList<ControlWordFrame> FullControlWordStrategy::ApplyFrames(unsigned nControlWord) const
{
    // The caller's word is ORed with the apply bit, so any bits the caller set stay in the written
    // word.
    return {STOP_BLOCK, {nControlWord | CW_APPLY, true, SEQ_CW_COMMAND}};
}

QList<ControlWordFrame> FullControlWordStrategy::DownloadApplyFrames() const
{
    // A download keeps the stop-then-apply order but uses its own sequence steps and a bare apply
    // word.
    return {{CW_STOP, true, SEQ_DOWNLOAD_CW_CLEAR}, {CW_APPLY, true, SEQ_DOWNLOAD_CW_APPLY}};
}
