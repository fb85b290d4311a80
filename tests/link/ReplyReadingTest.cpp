// What the bytes that came since a send are read as: our echo, the drive's
// answer, a spoiled reply, other bytes; on lines that echo, that do not,
// or that may.
#include <gtest/gtest.h>

#include <QStringList>

#include "link/ReplyReading.h"
#include "tests/drive/ModbusFrame.h"

namespace {

enum class Line { Unknown, Echoes, Clean };

ReplyReading readingOf(const QByteArray& came, const QByteArray& frame, Line line)
{
    ReplyReading::Context c;
    c.frame = frame;
    c.shape = FrameCodec::ShapeOf(frame);
    c.bMayEcho = line != Line::Clean;
    c.bEchoes = line == Line::Echoes;
    return ReplyReading(came, c);
}

// The pieces as "E0-8w A8-15": kind, bytes, and w (whole), o (open),
// b (behind other bytes), r (a refusal); foreign bytes in a row as one.
QString describe(const ReplyReading& r)
{
    QStringList out;
    int foreignFrom = -1;
    int foreignTo = -1;
    const auto flushForeign = [&] {
        if (foreignFrom >= 0)
            out << QStringLiteral("F%1-%2").arg(foreignFrom).arg(foreignTo);
        foreignFrom = -1;
    };
    for (const ReplyReading::Piece& p : r.Pieces()) {
        if (p.kind == ReplyReading::Kind::Foreign) {
            if (foreignFrom < 0)
                foreignFrom = p.start;
            foreignTo = p.end;
            continue;
        }
        flushForeign();
        const char* kind = "";
        switch (p.kind) {
        case ReplyReading::Kind::Stray: kind = "S"; break;
        case ReplyReading::Kind::Echo: kind = "E"; break;
        case ReplyReading::Kind::Answer: kind = "A"; break;
        case ReplyReading::Kind::Spoiled: kind = "X"; break;
        case ReplyReading::Kind::Begun: kind = "B"; break;
        case ReplyReading::Kind::Foreign: break;
        }
        QString piece = QStringLiteral("%1%2-%3").arg(QLatin1String(kind)).arg(p.start).arg(p.end);
        if (p.whole)
            piece += QLatin1Char('w');
        if (p.open)
            piece += QLatin1Char('o');
        if (p.behind)
            piece += QLatin1Char('b');
        if (p.refusal)
            piece += QLatin1Char('r');
        out << piece;
    }
    flushForeign();
    return out.join(QLatin1Char(' '));
}

QByteArray badCrc(QByteArray frame)
{
    frame[frame.size() - 1] = static_cast<char>(frame[frame.size() - 1] ^ 0x5A);
    return frame;
}

} // namespace

TEST(ReplyReading, ReadsWhatCameIntoEchoAnswerSpoiledReplyAndOtherBytes)
{
    const QByteArray read = ModbusFrame::readRequest(1, 101, 1);
    const QByteArray reply = ModbusFrame::readReply(1, {0x1234});
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 11, 0x1234);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 327, {8, 1});
    const QByteArray blockReply = ModbusFrame::withCrc(block.left(6));
    const QByteArray otherNode = ModbusFrame::readRequest(0x48, 20, 2);
    // A read whose frame begins like its reply (node, function, byte count 2).
    const QByteArray likeReply = ModbusFrame::readRequest(1, 0x0200 + 1, 1);
    const QByteArray likeReplyReply = ModbusFrame::readReply(1, {0x4711});
    const struct
    {
        const char* name;
        QByteArray frame;
        QByteArray came;
        Line line;
        const char* pieces;
        bool answer;  // an answer ends with the last byte
    } cases[] = {
        {"the reply alone", read, reply, Line::Unknown, "A0-7", true},
        {"our echo, then the reply", read, read + reply, Line::Unknown, "E0-8w A8-15", true},
        {"a stray byte, our echo, the reply", read, QByteArray(1, '\0') + read + reply, Line::Echoes, "S0-1 E1-9w A9-16", true},
        {"our echo missing its first byte, the reply", read, read.mid(1) + reply, Line::Echoes, "E0-7w A7-14", true},
        {"our echo stopped short, the reply", block, block.left(4) + blockReply, Line::Echoes, "E0-4 A4-12", true},
        {"our echo still coming", block, block.left(5), Line::Unknown, "E0-5o", false},
        {"on a clean line, a block write's reply (its frame's start)", block, blockReply, Line::Clean, "A0-8", true},
        {"... on a line that echoes, another node's frame right behind it", block, blockReply + otherNode,
         Line::Echoes, "A0-8 F8-16", false},
        {"another node's frame, our echo behind it, the reply", read, otherNode + read + reply, Line::Echoes,
         "F0-8 E8-16wb A16-23", true},
        {"our node's reply with a wrong CRC", read, badCrc(reply), Line::Clean, "X0-7", false},
        {"our echo, then our node's reply begun", read, read + reply.left(3), Line::Echoes, "E0-8w B8-11o", false},
        {"another node's frame of the reply's length", read, ModbusFrame::readReply(9, {1}), Line::Clean, "F0-7", false},
        {"our echo, then the drive's refusal", write, write + ModbusFrame::exceptionReply(1, 0x06, 2), Line::Echoes,
         "E0-8w A8-13r", true},
        {"a single write's lone copy on a line that echoes: its echo", write, write, Line::Echoes, "E0-8w", false},
        {"... on a line not known to echo: its reply", write, write, Line::Unknown, "A0-8", true},
        {"... behind its echo: its reply", write, write + write, Line::Echoes, "E0-8w A8-16", true},
        {"... behind its echo stopped short", write, write.left(4) + write, Line::Echoes, "E0-4 A4-12", true},
        {"... behind another node's frame on a line that echoes: its echo", write, otherNode + write, Line::Echoes,
         "F0-8 E8-16wb", false},
        {"a read's reply beginning like its frame", likeReply, likeReplyReply, Line::Unknown, "A0-7", true},
        {"that read's echo behind another node's frame", likeReply, otherNode + likeReply, Line::Unknown,
         "F0-8 E8-16wb", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReplyReading r = readingOf(c.came, c.frame, c.line);
        EXPECT_EQ(describe(r).toStdString(), c.pieces);
        EXPECT_EQ(r.LastAnswer().has_value(), c.answer);
    }
}

// The start of our frame that happens to make a sound reply (a read of
// register 0x02DF at node 0xC9): our echo still coming where the line may
// echo; held for the quiet line where it does not, then the answer.
TEST(ReplyReading, TheStartOfOurFrameThatMakesAReplyIsHeldForTheQuietLine)
{
    const QByteArray read = ModbusFrame::readRequest(0xC9, 0x02DF + 1, 1);
    ASSERT_EQ(read.left(7), ModbusFrame::readReply(0xC9, {0xDF00}));
    const ReplyReading mayEcho = readingOf(read.left(7), read, Line::Unknown);
    EXPECT_EQ(describe(mayEcho).toStdString(), "E0-7o");
    EXPECT_FALSE(mayEcho.LastAnswer());
    EXPECT_EQ(mayEcho.Reply(), nullptr);

    const ReplyReading clean = readingOf(read.left(7), read, Line::Clean);
    EXPECT_FALSE(clean.LastAnswer());
    EXPECT_TRUE(clean.LastAnswerHeld());
    ASSERT_NE(clean.Reply(), nullptr);
    EXPECT_EQ(clean.Reply()->kind, ReplyReading::Kind::Answer);

    // After our whole echo those bytes are the reply.
    const ReplyReading afterEcho = readingOf(read + read.left(7), read, Line::Echoes);
    EXPECT_EQ(describe(afterEcho).toStdString(), "E0-8w A8-15");
}

// What the rules ask of a reading: the reply right after our echo (only
// the drive's can be there), the bytes of other nodes after our echo, our
// frame begun at the end, a copy of our frame before a point.
TEST(ReplyReading, AnswersWhatTheRulesAsk)
{
    const QByteArray read = ModbusFrame::readRequest(1, 101, 1);
    const QByteArray reply = ModbusFrame::readReply(1, {0x1234});
    const QByteArray otherNode = ModbusFrame::readRequest(0x48, 20, 2);

    const ReplyReading spoiledAfterEcho = readingOf(read + badCrc(reply), read, Line::Echoes);
    EXPECT_TRUE(spoiledAfterEcho.ReplyRightAfterEcho());
    const ReplyReading spoiledBehind = readingOf(read + otherNode.left(3) + badCrc(reply), read, Line::Echoes);
    EXPECT_FALSE(spoiledBehind.ReplyRightAfterEcho());

    // Other nodes' bytes before our echo came before our frame went out.
    EXPECT_EQ(readingOf(otherNode + read, read, Line::Echoes).ForeignBytes(), 0);
    EXPECT_EQ(readingOf(read + otherNode, read, Line::Echoes).ForeignBytes(), 8);

    EXPECT_TRUE(readingOf(otherNode + read.left(2), read, Line::Echoes).EndsWithOurFrameBegun());
    EXPECT_FALSE(readingOf(otherNode, read, Line::Echoes).EndsWithOurFrameBegun());

    const QByteArray both = read + reply;
    const ReplyReading r = readingOf(both, read, Line::Echoes);
    EXPECT_TRUE(r.EchoBefore(8));
    EXPECT_FALSE(r.EchoBefore(2));
    EXPECT_TRUE(r.CopyRightBefore(8));
    // Three bytes like our frame's start inside another node's frame are
    // enough of our echo to order an answer after, not a copy of it.
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 0x0069 + 1, 0x24A8);
    const QByteArray other = ModbusFrame::readRequest(0xD6, 0x0106 + 1, 15);
    ASSERT_EQ(other.mid(2, 3), write.left(3));
    const ReplyReading like = readingOf(QByteArray::fromHex("5555") + other, write, Line::Clean);
    EXPECT_TRUE(like.EchoBefore(10));
    EXPECT_FALSE(like.CopyRightBefore(10));
}
