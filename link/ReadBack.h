#pragma once
// The read of its register that the link sends of its own after a single
// write whose send, on a line that echoes, got one copy of its frame back
// and nothing from our node besides. The copy was the write's echo (its
// reply lost, or the write never reached the drive) or its reply (the echo
// stopped just before it, or the line hands back reads and not single
// writes). The write waits, parked here, while the read tells which:
//   - answered holding the value written, the last single write to the
//     register that went out having written another value: the drive got the
//     write. The value written before is confirmed so by the write's second
//     lone copy read back behind the read's echo: the line hands back reads
//     and not single writes (two replies lost in a row are rare);
//   - another value, a refusal, or the same value written before: the
//     write goes out again once its whole second is over; answered with no
//     echo (the echo stopped) and holding the value written, its sends on
//     the line that echoed told nothing, and it goes out with two sends left;
//   - its reply spoiled or cut short right at the start, no copy of its
//     frame before it, or another node's sound frame alone: the echo
//     stopped, and the read goes out again itself (it tells nothing of the
//     write yet); other bytes that came back garbled tell nothing;
//   - nothing at all back in its time: the echo stopped; the write goes out
//     again, told by its copy on the line now clean; after the write's last
//     send, the read goes out again (the drive may have turned slow); its
//     echo alone back in its time (the read waits at least as long as the
//     write's copy took, and a quarter more): the read goes out once more
//     itself, waiting longer (the drive may have turned slow, and its
//     answer tells what the write's sends would not).
// The write's own reply (a copy of its frame behind its echo) or refusal
// coming meanwhile decides it.
#include <QByteArray>
#include <QtGlobal>

#include "link/ReplyReading.h"
#include "link/WireRequest.h"

class ReadBack
{
public:
    // The write whose send ended with its lone copy, that came at copyAtMs;
    // the read's request id.
    ReadBack(const WireRequest& write, qint64 copyAtMs, quint64 nReadId);

    // The send of a single write ended with its lone copy: one whole copy
    // of its frame and nothing from our node besides. Where the copy ends
    // (-1: not so).
    static int LoneCopyEnd(const ReplyReading& reading);
    // The read of the register the single write frame is for.
    static QByteArray ReadOf(const QByteArray& write);

    WireRequest& Write() { return m_write; }
    const WireRequest& Write() const { return m_write; }
    qint64 CopyAtMs() const { return m_nCopyAtMs; }
    void SetCopyAtMs(qint64 ms) { m_nCopyAtMs = ms; }
    quint64 ReadId() const { return m_nReadId; }

    enum class Verdict {
        Done,               // the drive got the write
        WriteAgain,         // it goes out again once its second is over
        WriteAgainTwoLeft,  // ... with two sends left
        ReadAgain,          // the read goes out again itself
    };

    // The read's sound answer (its reply or refusal). bEchoed: a copy of
    // the read's frame came before it; bEchoStopped: the line was judged
    // clean at it.
    Verdict Answered(const QByteArray& answer, bool bEchoed, bool bEchoStopped) const;
    // Nothing sound came back in the read's time: rx, all that came since
    // its send; bLastWriteSend: the write has no send left; bFirstRead: the
    // read went out once. *pEchoStopped: what came shows the echo stopped.
    Verdict Unanswered(const QByteArray& rx, bool bLastWriteSend, bool bFirstRead, bool* pEchoStopped) const;
    // The read's reply spoiled or cut short that began at nStart, right
    // after its echo or at the start: it shows the echo stopped when it
    // began the bytes, no copy of the read's frame before it.
    static bool SpoiledShowsEchoStopped(const ReplyReading& reading, int nStart);

    // The write's own answer, late, ending what came: its reply (a copy of
    // its frame: its echo came before) or its refusal.
    enum class WriteAnswer { None, Reply, Refusal };
    WriteAnswer LateWriteAnswer(const QByteArray& rx, int* pStart) const;

private:
    WireRequest m_write;
    qint64 m_nCopyAtMs;
    quint64 m_nReadId;
};
