// The frames the master sends and what it makes of the bytes that come
// back: a reply is read by its node, function, byte count, length and CRC.
#include <gtest/gtest.h>

#include "link/FrameCodec.h"
#include "tests/drive/ModbusFrame.h"

namespace {

// Gives a view into the array's own buffer, valid only while that array lives; here the case
// arrays outlive every call.
const BYTE* bytes(const QByteArray& a)
{
    return reinterpret_cast<const BYTE*>(a.constData());
}

// XORing 0x21 into the last byte, the CRC's high byte, breaks the CRC while leaving the length and
// header intact. The frame must not be empty.
QByteArray spoiled(QByteArray frame)
{
    frame[frame.size() - 1] = static_cast<char>(frame[frame.size() - 1] ^ 0x21);
    return frame;
}

} // namespace

// Frame adds the node byte and CRC only to requests the link sends: a read of 1 to 97 registers, a
// single write, or a block write with a consistent byte count, to nodes 1 to 247. Anything else
// yields an empty array.
TEST(FrameCodec, FramesWhatTheLinkSendsAndNothingElse)
{
    const QByteArray read = ModbusFrame::readRequest(1, 1, 1);
    // Register 1 becomes address 0000, so the register argument is one-based; the count is 0001,
    // and 84 0a is the CRC.
    EXPECT_EQ(read.toHex(' '), "01 03 00 00 00 01 84 0a");
    const struct
    {
        const char* name;
        int node;
        QByteArray pdu;
        bool framed;
        // A read's reply is 5 bytes plus 2 per register, so 1 register gives 7 and 97 give 199;
        // both write replies are 8 bytes.
        int replyLength;
    } cases[] = {
        {"read of one register", 1, ModbusFrame::pduOf(read), true, 7},
        {"read of 97 registers, the longest reply", 247, ModbusFrame::pduOf(ModbusFrame::readRequest(247, 1, 97)), true, 199},
        {"read of 98 registers", 1, ModbusFrame::pduOf(ModbusFrame::readRequest(1, 1, 98)), false, 0},
        {"read of no register", 1, ModbusFrame::pduOf(ModbusFrame::readRequest(1, 1, 0)), false, 0},
        {"single write", 17, ModbusFrame::pduOf(ModbusFrame::writeSingleRequest(17, 60, -1)), true, 8},
        {"block write", 5, ModbusFrame::pduOf(ModbusFrame::writeMultipleRequest(5, 327, {0, 1})), true, 8},
        {"block write whose byte count is wrong", 5,
         QByteArray::fromHex("10 01 46 00 02 03 00 00 00 01"), false, 0},
        {"node 0 (broadcast)", 0, ModbusFrame::pduOf(read), false, 0},
        {"node 248", 248, ModbusFrame::pduOf(read), false, 0},
        {"another function", 1, QByteArray::fromHex("04 00 00 00 01"), false, 0},
        {"a read with data after it", 1, ModbusFrame::pduOf(read) + QByteArray(1, '\0'), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray frame = FrameCodec::Frame(c.node, c.pdu);
        EXPECT_EQ(!frame.isEmpty(), c.framed);
        if (frame.isEmpty())
            continue;
        EXPECT_TRUE(ModbusFrame::crcOk(frame));
        // mid(1, size - 3) drops the node byte in front and the two CRC bytes at the end, leaving
        // the PDU.
        EXPECT_EQ(frame.mid(1, frame.size() - 3), c.pdu);
        // ShapeOf turns the framed request into the reply it expects: node, function and length.
        const ReplyShape shape = FrameCodec::ShapeOf(frame);
        EXPECT_EQ(shape.node, c.node);
        EXPECT_EQ(shape.function, static_cast<BYTE>(c.pdu.at(0)));
        EXPECT_EQ(shape.length, c.replyLength);
    }
}

// Read judges only what starts at the buffer's first byte. Partial is a prefix that can still
// become the reply, and Refusal is an exception for the same node and function. A full-length
// frame with one header byte changed is Spoiled, but if it is also cut short or has a data byte
// changed, it is NotAReply.
TEST(FrameCodec, ReadsAReplyFromItsStart)
{
    using R = FrameCodec::Reading;
    // A read of two registers from node 1 expects a 9-byte reply (5 + 2 × 2).
    const ReplyShape read = FrameCodec::ShapeOf(ModbusFrame::readRequest(1, 40, 2));
    const ReplyShape write = FrameCodec::ShapeOf(ModbusFrame::writeSingleRequest(1, 40, 7));
    const ReplyShape one99 = FrameCodec::ShapeOf(ModbusFrame::readRequest(99, 0x579, 1));
    const QByteArray blockWrite = ModbusFrame::writeMultipleRequest(1, 60, {7, 8});
    const ReplyShape block = FrameCodec::ShapeOf(blockWrite);
    // The reply to a block write is the request's first six bytes (node, function, address and
    // count) with a new CRC.
    const QByteArray blockReply = ModbusFrame::withCrc(blockWrite.left(6));
    const QByteArray reply = ModbusFrame::readReply(1, {0x1234, 0x5678});
    // The arguments are node 1, function 3 and exception code 2; the case below that uses function
    // 6 is not taken as this read's refusal.
    const QByteArray refusal = ModbusFrame::exceptionReply(1, 3, 2);
    const struct
    {
        const char* name;
        ReplyShape shape;
        QByteArray bytes;
        R reading;
    } cases[] = {
        {"the reply", read, reply, R::Reply},
        {"the reply and more", read, reply + "\x01\x03", R::Reply},
        {"its node", read, reply.left(1), R::Partial},
        {"its start", read, reply.left(3), R::Partial},
        {"all but its last byte", read, reply.left(reply.size() - 1), R::Partial},
        {"a wrong CRC", read, spoiled(reply), R::Spoiled},
        {"another node", read, ModbusFrame::readReply(2, {0x1234, 0x5678}), R::NotAReply},
        {"the reply to a read of one register", read, ModbusFrame::readReply(1, {0x1234}), R::NotAReply},
        {"another function", read, ModbusFrame::writeSingleRequest(1, 40, 7), R::NotAReply},
        {"its node spoiled", read, QByteArray(reply).replace(0, 1, "\x09"), R::Spoiled},
        {"its function spoiled", read, QByteArray(reply).replace(1, 1, "\x13"), R::Spoiled},
        {"its byte count spoiled", read, QByteArray(reply).replace(2, 1, "\x44"), R::Spoiled},
        {"... begun", read, QByteArray(reply).replace(0, 1, "\x09").left(reply.size() - 1), R::NotAReply},
        {"its node and a data byte spoiled", read, QByteArray(reply).replace(0, 1, "\x09").replace(4, 1, "\x00"),
         R::NotAReply},
        // Its first seven bytes pass as node 99's reply to a read of one
        // register with the header spoiled; the eighth makes the frame whole.
        {"another node's sound frame", one99, QByteArray::fromHex("6d0300e000084c96"), R::NotAReply},
        {"... all but its last byte", one99, QByteArray::fromHex("6d0300e000084c"), R::Spoiled},
        {"the refusal", read, refusal, R::Refusal},
        {"the refusal begun", read, refusal.left(4), R::Partial},
        {"the refusal with a wrong CRC", read, spoiled(refusal), R::Spoiled},
        {"the refusal of another function", read, ModbusFrame::exceptionReply(1, 6, 2), R::NotAReply},
        {"a single write's reply", write, ModbusFrame::writeSingleRequest(1, 40, 7), R::Reply},
        {"the reply to a single write to another register", write, ModbusFrame::writeSingleRequest(1, 41, 7),
         R::NotAReply},
        {"... of another value", write, ModbusFrame::writeSingleRequest(1, 40, 9), R::NotAReply},
        {"... begun", write, ModbusFrame::writeSingleRequest(1, 41, 7).left(4), R::NotAReply},
        {"a single write's reply with its value spoiled", write,
         QByteArray(ModbusFrame::writeSingleRequest(1, 40, 7)).replace(5, 1, "\x77"), R::Spoiled},
        {"the refusal of a single write", write, ModbusFrame::exceptionReply(1, 6, 3), R::Refusal},
        {"a block write's reply", block, blockReply, R::Reply},
        {"the reply to a block write elsewhere", block,
         ModbusFrame::withCrc(ModbusFrame::writeMultipleRequest(1, 62, {7, 8}).left(6)), R::NotAReply},
        {"... of another count", block,
         ModbusFrame::withCrc(ModbusFrame::writeMultipleRequest(1, 60, {7, 8, 9}).left(6)), R::NotAReply},
        {"... begun", block, ModbusFrame::writeMultipleRequest(1, 62, {7, 8}).left(4), R::NotAReply},
        {"a block write's reply with its address spoiled", block, QByteArray(blockReply).replace(3, 1, "\x77"),
         R::Spoiled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's bytes start at offset 0, so nothing ahead of the reply is skipped here,
        // unlike in AnswerEnding.
        EXPECT_EQ(FrameCodec::Read(bytes(c.bytes), static_cast<int>(c.bytes.size()), c.shape), c.reading);
    }
}

// AnswerEnding returns the start of the reply or refusal whose last byte is the buffer's last
// byte, or -1 if there is none. For example, behind another node's 9-byte reply (5 + 2 × 2) the
// answer starts at 9.
TEST(FrameCodec, FindsTheAnswerThatEndsWithTheLastByte)
{
    const ReplyShape shape = FrameCodec::ShapeOf(ModbusFrame::readRequest(1, 40, 2));
    const QByteArray reply = ModbusFrame::readReply(1, {0x1234, 0x5678});
    const QByteArray refusal = ModbusFrame::exceptionReply(1, 3, 2);
    const struct
    {
        const char* name;
        QByteArray bytes;
        int start;
        bool refusal;
    } cases[] = {
        {"the reply alone", reply, 0, false},
        {"after noise", QByteArray::fromHex("00 ff 01 03") + reply, 4, false},
        {"after another node's reply", ModbusFrame::readReply(2, {1, 2}) + reply, 9, false},
        {"after the request's echo", ModbusFrame::readRequest(1, 40, 2) + reply, 8, false},
        {"a refusal after noise", QByteArray::fromHex("55") + refusal, 1, true},
        {"a reply with a byte after it", reply + QByteArray(1, '\0'), -1, false},
        {"a spoiled reply", spoiled(reply), -1, false},
        {"a reply cut short", reply.left(reply.size() - 1), -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // refused is preset to the opposite of the expected value, so a match proves that
        // AnswerEnding wrote it.
        bool refused = !c.refusal;
        EXPECT_EQ(FrameCodec::AnswerEnding(bytes(c.bytes), static_cast<int>(c.bytes.size()), shape, &refused), c.start);
        // refused is checked only when an answer was found; after a -1 result its value is not
        // checked.
        if (c.start >= 0) {
            EXPECT_EQ(refused, c.refusal);
        }
    }
}
