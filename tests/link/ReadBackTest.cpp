// The read back after a single write's lone copy on a line that echoes:
// when a send ends with such a copy, which read goes out, and what its
// answer, or what came back instead, makes of the write.
#include <gtest/gtest.h>

#include "link/ReadBack.h"
#include "tests/drive/ModbusFrame.h"

namespace {

using Verdict = ReadBack::Verdict;

constexpr int REG = 0x0123 + 1;
constexpr int VALUE = 500;
const QByteArray WRITE = ModbusFrame::writeSingleRequest(1, REG, VALUE);
const QByteArray READ = ModbusFrame::readRequest(1, REG, 1);

ReadBack readBack(bool bWrittenBefore, int nSends = 1)
{
    WireRequest write;
    write.frame = WRITE;
    write.shape = FrameCodec::ShapeOf(WRITE);
    write.bWrittenBefore = bWrittenBefore;
    write.nSends = nSends;
    return ReadBack(write, 100, 7);
}

} // namespace

// A send whose bytes, on a line that echoes, are one whole copy of the
// write's frame and nothing from our node besides ended with its lone copy.
TEST(ReadBack, ASendEndsWithTheWritesLoneCopyOnlyWhenItIsAloneAndWhole)
{
    ReplyReading::Context c;
    c.frame = WRITE;
    c.shape = FrameCodec::ShapeOf(WRITE);
    c.bEchoes = true;
    const struct
    {
        const char* name;
        QByteArray came;
        int end;
    } cases[] = {
        {"the copy alone", WRITE, 8},
        {"behind a stray byte", QByteArray(1, '\0') + WRITE, 9},
        {"with another node's frame behind it", WRITE + ModbusFrame::readReply(9, {1}), 8},
        {"two copies: the echo and the reply", WRITE + WRITE, -1},
        {"the copy and the drive's refusal", WRITE + ModbusFrame::exceptionReply(1, 6, 3), -1},
        {"the copy stopped short", WRITE.left(5), -1},
        {"nothing", QByteArray(), -1},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        EXPECT_EQ(ReadBack::LoneCopyEnd(ReplyReading(cs.came, c)), cs.end);
    }
    EXPECT_EQ(ReadBack::ReadOf(WRITE), READ);
}

// The read's answer: the value written, from another value, confirms the
// write. The value written before tells nothing on the write's first lone
// copy; its second, read back behind the read's echo, shows the line hands
// back reads and not single writes (two replies lost in a row are rare).
// Another value or a refusal sends it again; with the echo stopped, the
// value written before leaves the write two sends (its sends so far told
// nothing).
TEST(ReadBack, TheReadsAnswerConfirmsTheWriteOnlyByTheValueWrittenFromAnother)
{
    const QByteArray written = ModbusFrame::readReply(1, {VALUE});
    const QByteArray other = ModbusFrame::readReply(1, {VALUE + 1});
    const QByteArray refusal = ModbusFrame::exceptionReply(1, 3, 2);
    const struct
    {
        const char* name;
        QByteArray answer;
        bool echoed;
        bool echoStopped;
        bool before;  // the last write to the register wrote the same value
        int sends;    // sends of the write so far, each with its lone copy
        Verdict verdict;
    } cases[] = {
        {"the value written, the echo stopped", written, false, true, false, 1, Verdict::Done},
        {"the value written, behind the read's echo", written, true, false, false, 1, Verdict::Done},
        {"another value, behind the echo", other, true, false, false, 1, Verdict::WriteAgain},
        {"another value, the echo stopped", other, false, true, false, 1, Verdict::WriteAgain},
        {"the drive's refusal", refusal, true, false, false, 1, Verdict::WriteAgain},
        {"the value written before, the echo stopped", written, false, true, true, 1, Verdict::WriteAgainTwoLeft},
        {"the value written before, behind the echo", written, true, false, true, 1, Verdict::WriteAgain},
        {"... its second lone copy", written, true, false, true, 2, Verdict::Done},
        {"... read back with no echo", written, false, false, true, 2, Verdict::WriteAgain},
        {"... another value", other, true, false, true, 2, Verdict::WriteAgain},
        {"... a refusal", refusal, true, false, true, 2, Verdict::WriteAgain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readBack(c.before, c.sends).Answered(c.answer, c.echoed, c.echoStopped), c.verdict);
    }
}

// Nothing sound came back in the read's time. Nothing at all, its reply cut
// short right at the start, or another node's sound frame alone shows the
// echo stopped; the write goes out again (told by its copy on the line now
// clean), but after its last send, or for a reply that came garbled, the
// read goes out again. Its echo alone: the drive may have turned slow, and
// the read goes out once more. Other bytes tell nothing.
TEST(ReadBack, WhatCameInsteadOfAnAnswerTellsWhetherTheEchoStopped)
{
    const QByteArray reply = ModbusFrame::readReply(1, {VALUE});
    const struct
    {
        const char* name;
        QByteArray came;
        bool lastWriteSend;
        Verdict verdict;
        bool echoStopped;
        int readSends = 1;  // sends of the read so far
    } cases[] = {
        {"nothing", QByteArray(), false, Verdict::WriteAgain, true},
        {"nothing, after the write's last send", QByteArray(), true, Verdict::ReadAgain, true},
        {"its reply cut short", reply.left(4), false, Verdict::ReadAgain, true},
        {"another node's sound frame", ModbusFrame::readReply(9, {VALUE}), false, Verdict::ReadAgain, true},
        {"its own echo alone", READ, true, Verdict::ReadAgain, false},
        {"its echo cut short", READ.left(5), false, Verdict::ReadAgain, false},
        {"its own echo alone, sent again", READ, false, Verdict::WriteAgain, false, 2},
        {"its echo and noise", READ + QByteArray::fromHex("5a5a"), false, Verdict::WriteAgain, false},
        {"two bytes", QByteArray::fromHex("0103"), false, Verdict::WriteAgain, false},
        {"noise", QByteArray::fromHex("5a5a5a5a5a"), false, Verdict::WriteAgain, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool echoStopped = !c.echoStopped;
        EXPECT_EQ(readBack(false).Unanswered(c.came, c.lastWriteSend, c.readSends == 1, &echoStopped), c.verdict);
        EXPECT_EQ(echoStopped, c.echoStopped);
    }
}

// While the read is out, the write's own reply (a copy of its frame: its
// echo came before) or its refusal ending what came decides the write.
TEST(ReadBack, TheWritesOwnAnswerComingLateDecidesIt)
{
    using A = ReadBack::WriteAnswer;
    const QByteArray refusal = ModbusFrame::exceptionReply(1, 6, 3);
    const struct
    {
        const char* name;
        QByteArray came;
        A answer;
        int start;
    } cases[] = {
        {"its reply", READ + WRITE, A::Reply, 8},
        {"its refusal", READ + refusal, A::Refusal, 8},
        {"the read's reply", READ + ModbusFrame::readReply(1, {VALUE}), A::None, -1},
        {"the read's refusal", READ + ModbusFrame::exceptionReply(1, 3, 2), A::None, -1},
        {"its reply begun", READ + WRITE.left(6), A::None, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int start = -1;
        EXPECT_EQ(readBack(false).LateWriteAnswer(c.came, &start), c.answer);
        EXPECT_EQ(start, c.start);
    }
}
