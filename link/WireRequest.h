#pragma once
// A request the link carries to the drive: its frame, its sends so far, and
// where its last send stands.
#include <QByteArray>
#include <QtGlobal>

#include "link/FrameCodec.h"

struct WireRequest
{
    quint64 nId = 0;
    QByteArray frame;
    ReplyShape shape;
    int nSends = 0;            // sends so far
    bool bOnLine = false;      // its last send awaits its answer
    bool bHeldBack = false;    // it waits for an earlier frame's replies
    // A single write: the last single write to its register that went
    // out wrote the same value (the register may hold its value from it).
    bool bWrittenBefore = false;
    qint64 nEarliestMs = 0;    // the soonest its next send may go
    qint64 nQuietFromMs = 0;   // since when it waits for the quiet line
    qint64 nUnownedHeldFromMs = -1;  // since when it waits for a drive answering sends not listed
    qint64 nSentMs = 0;        // on line: when that send went out
    qint64 nTimeoutAtMs = 0;   // on line: when that send has waited long enough
    bool bTimedOut = false;    // its last send waited its whole time-out
    // An answer that may be the late reply to another frame's send, held
    // until the request's own would have come behind it.
    QByteArray held;
    bool bHeldRefusal = false;
    bool bHeldOurs = false;  // nothing tells it from the request's own
    qint64 nHeldAtMs = -1;
    qint64 nHeldUntilMs = 0;
    // A single write's reply (or refusal) that came while it waited to go
    // out again.
    QByteArray lateReply;
};
