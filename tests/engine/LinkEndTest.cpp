// Requests left waiting when the link ends: going offline, a drive that
// stops answering, a refused identification and a new connect drop all of
// them but the stops. What goes on the line after the next connect is read
// frame by frame: the identification, polling, and a waiting stop first of
// all.
#include "tests/engine/LinkFixture.h"
#include "tests/support/EngineProbe.h"

namespace {

class LinkEnds : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        for (int k = 0; k < ALL_TABLE_ROWS; ++k)
            host.frame.m_strDownloadRaw[k] = QString::number(k % 50);
    }
    int logEnd() const { return drive->requestCount(); }
    // Polling from block 0 for a whole cycle and into the next, led by the
    // given frames.
    std::vector<QByteArray> pollingAfter(std::vector<QByteArray> first) const
    {
        for (int b = 0; b < 34; ++b)
            first.push_back(readBlock(b));
        first.push_back(readBlock(0));
        first.push_back(readBlock(1));
        return first;
    }
    // What a new connect sends first: the identification, then the first block.
    static QByteArray identification() { return ModbusFrame::readRequest(1, REG_DRIVE_ID, 1); }
    ::testing::AssertionResult sentFrom(int from, const std::vector<QByteArray>& expected)
    {
        return orderAt(from, expected);
    }
};

TEST_F(LinkEnds, ForwardAndAWritePostedDuringADownloadAreDroppedWhenGoingOffline)
{
    goOnline();
    ASSERT_TRUE(waitPollCycles());
    engine->PostDownload();
    ASSERT_TRUE(spinUntil([&] { return writeBlockIndex() == 4; }));
    engine->PostControlWord(CMD_FORWARD);
    engine->PostWriteParam(102, 100, 5000);
    ASSERT_EQ(engine->WaitingRequestCount(), 2);

    engine->OnLinkDown();
    EXPECT_EQ(engine->WaitingRequestCount(), 0);
    EngineProbe::Port(*engine).SetPortOpen(false);
    spinFor(100);
    const int from = logEnd();
    openPort(QStringLiteral("115200,N,8,1"));
    ASSERT_TRUE(engine->StartCommunication());
    EXPECT_TRUE(sentFrom(from, pollingAfter({identification()})));
    EXPECT_NE(drive->registerValue(102), 5000);
    EXPECT_TRUE(ui.boxes().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('|')));
}

TEST_F(LinkEnds, StopsPostedBeforeTheLinkEndedStillGoFirst)
{
    // A stop and a coast stop wait behind a download with a write and a run
    // command; the link ends: the stops go out first at the next connect,
    // the others never.
    goOnline();
    ASSERT_TRUE(waitPollCycles());
    engine->PostDownload();
    ASSERT_TRUE(spinUntil([&] { return writeBlockIndex() == 4; }));
    engine->PostWriteParam(102, 100, 5000);
    engine->PostControlWord(CMD_STOP);
    engine->PostCoastStop();
    engine->PostControlWord(CMD_REVERSE);
    const int before = logEnd();
    offlineAndOnline();
    EXPECT_TRUE(sentFrom(before, pollingAfter({identification(), readBlock(0), controlWord(CW_STOP),
                                               single(REG_CONTROL_WORD, CW_STOP), readBlock(0),
                                               single(REG_CONTROL_WORD, CW_COAST)})));
    EXPECT_NE(drive->registerValue(102), 5000);
}

TEST_F(LinkEnds, AStopCutOffByTheLinkEndGoesOutAgain)
{
    // The drive falls silent just as the stop's first frame is due.
    goOnline();
    ASSERT_TRUE(waitPollCycles());
    engine->PostWriteParam(102, 100, 5000);
    engine->PostControlWord(CMD_STOP);
    ASSERT_TRUE(waitState(SEQ_CW_CLEAR));
    drive->setPersistentFault(SimulatedDrive::Fault::silence());
    const int cut = logEnd();
    ASSERT_TRUE(spinUntil([&] { return find(controlWord(CW_STOP), cut) >= 0; }));
    engine->OnLinkDown();
    EXPECT_EQ(engine->WaitingRequestCount(), 1);
    drive->clearFaults();
    EngineProbe::Port(*engine).SetPortOpen(false);
    spinFor(100);
    const int from = logEnd();
    openPort(QStringLiteral("115200,N,8,1"));
    ASSERT_TRUE(engine->StartCommunication());
    EXPECT_TRUE(sentFrom(from, pollingAfter({identification(), readBlock(0), controlWord(CW_STOP),
                                             single(REG_CONTROL_WORD, CW_STOP)})));
    EXPECT_NE(drive->registerValue(102), 5000);
}

TEST_F(LinkEnds, AWritePostedWhileTheDriveWasSilentIsDroppedWhenTheEngineGivesUp)
{
    goOnline();
    ASSERT_TRUE(waitPollCycles());
    const int reg = engine->ReadBlock(5).nRegister;
    ASSERT_TRUE(waitState(reg));
    const int at = logEnd();
    drive->setPersistentFault(SimulatedDrive::Fault::silence());
    ASSERT_TRUE(waitRequests(at + 1));
    engine->PostWriteParam(102, 100, 5000);
    engine->PostControlWord(CMD_FORWARD);
    // Every send of the read times out, then the engine gives up.
    ASSERT_TRUE(waitRequests(at + CKorvexView::REPLY_ATTEMPTS));
    ASSERT_TRUE(spinUntil([&] { return engine->WaitingRequestCount() == 0; }));

    // The drive answers again: a new connect polls and writes nothing.
    drive->clearFaults();
    spinFor(200);
    const int from = logEnd();
    ASSERT_TRUE(engine->StartCommunication());
    EXPECT_TRUE(sentFrom(from, pollingAfter({identification()})));
    EXPECT_NE(drive->registerValue(102), 5000);
}

TEST_F(LinkEnds, ANewConnectDropsWhatWaits)
{
    // Requests posted while no link runs are not carried out by the next one.
    goOnline();
    ASSERT_TRUE(waitPollCycles());
    engine->OnLinkDown();
    engine->PostWriteParam(102, 100, 5000);
    engine->PostLoadDefault();
    engine->PostControlWord(CMD_STOP);
    spinFor(100);
    const int from = logEnd();
    ASSERT_TRUE(engine->StartCommunication());
    EXPECT_TRUE(sentFrom(from, pollingAfter({identification(), readBlock(0), controlWord(CW_STOP),
                                             single(REG_CONTROL_WORD, CW_STOP)})));
    EXPECT_NE(drive->registerValue(102), 5000);
    EXPECT_EQ(find(single(REG_LOAD_DEFAULT, 1), from), -1);
}

TEST_F(LinkEnds, ARefusedIdentificationDropsWhatWaits)
{
    // A drive of another series: the write and the run command posted while
    // it was being identified are dropped with the refusal, the stop kept.
    drive->setRegister(REG_DRIVE_ID, 36);
    drive->setReplyDelay(std::chrono::milliseconds(100));
    ASSERT_TRUE(engine->StartCommunication());
    engine->PostWriteParam(102, 100, 5000);
    engine->PostControlWord(CMD_FORWARD);
    engine->PostControlWord(CMD_STOP);
    ASSERT_TRUE(spinUntil([&] { return ui.boxes().size() == 1; }));
    EXPECT_EQ(ui.boxes()[0].text, host.texts.m_strMsgDriveMismatch);
    EXPECT_EQ(engine->WaitingRequestCount(), 1);
    // Posted after the refusal: dropped by the next connect.
    engine->PostWriteParam(401, 100, 2500);

    // The right drive: identification, the stop, then polling only.
    drive->setReplyDelays({});
    drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
    const int from = logEnd();
    ASSERT_TRUE(engine->StartCommunication());
    EXPECT_TRUE(sentFrom(from, pollingAfter({identification(), readBlock(0), controlWord(CW_STOP),
                                             single(REG_CONTROL_WORD, CW_STOP)})));
    EXPECT_NE(drive->registerValue(102), 5000);
    EXPECT_NE(drive->registerValue(401), 2500);
}

} // namespace
