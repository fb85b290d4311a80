// The scenarios' drive: libmodbus answers, the drive keeps every value a
// register held, and takes nothing it must not.
#include <gtest/gtest.h>

#include "tests/drive/ModbusFrame.h"
#include "tests/scenario/VirtualDrive.h"

TEST(VirtualDrive, AnswersItsOwnSoundRequestsAndKeepsEveryValueARegisterHeld)
{
    VirtualDrive drive(7);
    ASSERT_TRUE(drive.IsReady()) << qPrintable(drive.ErrorString());
    drive.SetRegister(101, 5);
    drive.SetRegister(102, 0xFFFE);

    const VirtualDrive::Answer read = drive.Take(ModbusFrame::readRequest(7, 101, 2));
    EXPECT_TRUE(read.heard);
    EXPECT_FALSE(read.refused);
    EXPECT_EQ(read.reply, ModbusFrame::readReply(7, {5, 0xFFFE}));

    const VirtualDrive::Answer write = drive.Take(ModbusFrame::writeMultipleRequest(7, 101, {9, 10}));
    EXPECT_EQ(write.reply.size(), 8);
    EXPECT_EQ(write.written, (QList<QPair<int, quint16>>{{101, 9}, {102, 10}}));
    EXPECT_EQ(drive.Register(101), 9);
    EXPECT_EQ(drive.History(101), (QSet<quint16>{5, 9}));

    // A refusal changes nothing.
    const VirtualDrive::Answer refused = drive.Take(ModbusFrame::writeSingleRequest(7, 101, 77), 4);
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.reply, ModbusFrame::exceptionReply(7, 0x06, 4));
    EXPECT_EQ(drive.Register(101), 9);
    EXPECT_TRUE(refused.written.isEmpty());

    // Another node's request and a spoiled one are not heard.
    QByteArray spoiled = ModbusFrame::writeSingleRequest(7, 101, 3);
    spoiled[spoiled.size() - 1] = char(spoiled.at(spoiled.size() - 1) ^ 1);
    for (const QByteArray& f : {ModbusFrame::writeSingleRequest(8, 101, 3), spoiled}) {
        const VirtualDrive::Answer a = drive.Take(f);
        EXPECT_FALSE(a.heard);
        EXPECT_TRUE(a.reply.isEmpty());
    }
    EXPECT_EQ(drive.Register(101), 9);
}
