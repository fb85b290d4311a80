// Our own frame in what came back after it was sent: after stray bytes,
// missing its first bytes, whole, still coming or stopped short; and the
// drive's reply is never taken for it.
#include <gtest/gtest.h>

#include "link/EchoFilter.h"
#include "tests/drive/ModbusFrame.h"

// Leading looks for a copy of the sent frame at the start of the received bytes. The cases show
// that one or two stray bytes ahead of it are skipped but five are not, and that the copy may lack
// its first one or two bytes.
TEST(EchoFilter, FindsOurFrameAtTheStartOfWhatCame)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 11, 0x1234);
    const QByteArray read = ModbusFrame::readRequest(1, 101, 26);
    // A block write of two registers, so its frame is longer than the eight-byte single write and
    // read.
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 327, {8, 1});
    const QByteArray readReply = ModbusFrame::readReply(1, {0x0102, 0x0304});
    struct Found
    {
        // When found is false, the position and flag fields are not checked.
        bool found;
        int start = 0;
        // nEnd is one past the copy's last byte: 7 for an 8-byte frame missing its first byte, and
        // 2 plus the frame size behind two ff bytes.
        int end = 0;
        // bWhole: every byte of the frame that could still be present was matched.
        bool whole = false;
        // bOpen: the received bytes end inside the copy, so the rest may still come. A copy that
        // stopped short and is followed by other bytes is neither whole nor open.
        bool open = false;
    };
    const struct
    {
        const char* name;
        QByteArray frame;
        QByteArray came;
        Found copy;
    } cases[] = {
        {"the whole echo", write, write, {true, 0, 8, true}},
        {"the echo, then the reply", read, read + readReply, {true, 0, 8, true}},
        {"a 00 before the echo", write, QByteArray(1, '\0') + write, {true, 1, 9, true}},
        {"two ff before the echo", block, QByteArray(2, '\xff') + block, {true, 2, 2 + int(block.size()), true}},
        {"the echo missing its first byte", read, read.mid(1) + readReply, {true, 0, 7, true}},
        {"the echo missing its first two bytes", write, write.mid(2), {true, 0, 6, true}},
        {"the echo still coming", block, block.left(5), {true, 0, 5, false, true}},
        {"its first byte only", write, write.left(1), {true, 0, 1, false, true}},
        {"the echo stopped short, then noise", block, block.left(4) + QByteArray::fromHex("99 99"), {true, 0, 4}},
        {"nothing", write, QByteArray(), {false}},
        {"five stray bytes before it", write, QByteArray(5, '\0') + write, {false}},
        {"the reply to a read", read, readReply, {false}},
        {"two bytes like the frame's, then others", read, read.left(2) + QByteArray::fromHex("77 77 77"), {false}},
        {"another node's frame", write, ModbusFrame::writeSingleRequest(2, 11, 0x1234), {false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The received bytes go in as a raw BYTE pointer and an int length, while the frame stays
        // a QByteArray.
        const auto copy = EchoFilter::Leading(reinterpret_cast<const BYTE*>(c.came.constData()),
                                              static_cast<int>(c.came.size()), c.frame);
        ASSERT_EQ(copy.has_value(), c.copy.found);
        // When no copy was found there are no positions to compare.
        if (!copy)
            continue;
        EXPECT_EQ(copy->nStart, c.copy.start);
        EXPECT_EQ(copy->nEnd, c.copy.end);
        EXPECT_EQ(copy->bWhole, c.copy.whole);
        EXPECT_EQ(copy->bOpen, c.copy.open);
    }
}
