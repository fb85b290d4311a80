/*
 * Checks ModbusFrame against the published read example and hand-worked frames: the CRC value and
 * its byte order, the wire address one below the register number, two's complement values, the
 * function 16 layout and a read reply read back.
 */
#include <gtest/gtest.h>

#include "tests/drive/ModbusFrame.h"

namespace {
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}
} // namespace

TEST(ModbusFrame, CrcAndRequestFramesMatchPublishedExamples)
{
    // Widely published example: read 10 registers from address 0 of node 1.
    EXPECT_EQ(ModbusFrame::crc16(hex("01030000000A")), 0xCDC5);
    EXPECT_EQ(ModbusFrame::readRequest(1, 1, 10), hex("01030000000AC5CD"));
    EXPECT_TRUE(ModbusFrame::crcOk(hex("01030000000AC5CD")));
    // The same frame with its CRC bytes swapped must fail, which pins the low-byte-first order.
    EXPECT_FALSE(ModbusFrame::crcOk(hex("01030000000ACDC5")));
    EXPECT_FALSE(ModbusFrame::crcOk(hex("0103")));

    // register numbers are one above the wire address
    EXPECT_EQ(ModbusFrame::readRequest(1, 7710, 1).mid(2, 2), hex("1E1D"));
    // Register 327 minus 1 is 326, which is 0x0146.
    EXPECT_EQ(ModbusFrame::writeSingleRequest(1, 327, 8).left(6), hex("01060146" "0008"));
    // negative values go out as two's complement
    EXPECT_EQ(ModbusFrame::writeSingleRequest(1, 401, -1).mid(4, 2), hex("FFFF"));
    // -30000 & 0xFFFF is 35536, which is 0x8AD0.
    EXPECT_EQ(ModbusFrame::writeSingleRequest(1, 401, -30000).mid(4, 2), hex("8AD0"));
    EXPECT_EQ(ModbusFrame::writeMultipleRequest(1, 327, {8, 1}).left(11), hex("0110014600020400080001"));
    // Eleven header and data bytes plus the two CRC bytes make 13.
    EXPECT_EQ(ModbusFrame::writeMultipleRequest(1, 327, {8, 1}).size(), 13);

    const QByteArray reply = ModbusFrame::readReply(1, {37, 0xFFFF});
    // The byte count is 04 for two words, and 37 is 0x0025.
    EXPECT_EQ(reply.left(7), hex("0103040025FFFF"));
    EXPECT_TRUE(ModbusFrame::crcOk(reply));
    EXPECT_EQ(ModbusFrame::replyWords(reply), (QList<quint16>{37, 0xFFFF}));
    EXPECT_EQ(ModbusFrame::exceptionReply(1, 3, 2).left(3), hex("018302"));
}
