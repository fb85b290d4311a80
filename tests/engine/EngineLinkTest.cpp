// The engine against the simulated drive: identification and the poll
// chain, read from the drive's request log frame by frame.
#include "tests/engine/LinkFixture.h"
#include "tests/support/EngineProbe.h"

namespace {

using Link = LinkTest;

TEST_F(Link, IdentifiesThenPollsEveryParameterOfTheCatalogue)
{
    host.openGroups = {1, 13};
    goOnline();
    // The identification read, then the read blocks in order, then block 0 again.
    std::vector<QByteArray> expected{ModbusFrame::readRequest(1, REG_DRIVE_ID, 1)};
    for (int b = 0; b < 34; ++b)
        expected.push_back(readBlock(b));
    expected.push_back(readBlock(0));
    ASSERT_TRUE(orderAt(0, expected));
    EXPECT_EQ(tables().allRaw()[IDENTIFICATION_SLOT], QStringLiteral("37"));
    EXPECT_EQ(tables().allDisplay()[IDENTIFICATION_SLOT], QStringLiteral("37"));
    EXPECT_EQ(host.frame.m_bOnline, 1);

    // Every value of the cycle is in the value tables, signed and scaled by its row.
    int negatives = 0;
    for (int k = 0; k < 505; ++k) {
        ASSERT_EQ(tables().allRaw()[k], expectedRaw(k)) << k;
        const int scale = UnitToScale(ParamCell(tables().allParamsN(), k, PCOL_UNIT));
        ASSERT_EQ(tables().allDisplay()[k], FormatByScale(scale, tables().allRaw()[k])) << k;
        negatives += tables().allRaw()[k].startsWith(QLatin1Char('-'));
    }
    EXPECT_GT(negatives, 10);
    // P01.02 holds 0.01 Hz steps.
    EXPECT_EQ(tables().allDisplay()[25], FormatByScale(100, QString::number(driveValue(25))));

    // The pages were refreshed after block 19 and at the cycle end.
    EXPECT_EQ(host.filledGroups, (QList<int>{1, 13, 1, 13}));
    EXPECT_EQ(tables().raw(13)[5], tables().allRaw()[engine->IndexOf(DV_MOTOR_CURRENT)]);
    EXPECT_TRUE(ui.boxes().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('|')));
}

TEST_F(Link, HighSpeedSetDecodesWithItsOwnRows)
{
    host.frame.m_bHighSpeed = 1;
    goOnline();
    ASSERT_TRUE(waitPollCycles());
    for (int k = 0; k < 505; ++k) {
        const int scale = UnitToScale(ParamCell(tables().allParamsH(), k, PCOL_UNIT));
        ASSERT_EQ(tables().allDisplay()[k], FormatByScale(scale, expectedRaw(k, tables().allParamsH()))) << k;
    }
    EXPECT_EQ(tables().allDisplay()[25], FormatByScale(10, QString::number(driveValue(25))));
}

TEST_F(Link, DriveOfAnotherSeriesIsNeverPolledUntilIdentifiedAgain)
{
    drive->setRegister(REG_DRIVE_ID, 36);
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(spinUntil([&] { return ui.boxes().size() == 1; }));
    spinFor(300);
    EXPECT_TRUE(sequenceAt(0, {ModbusFrame::readRequest(1, REG_DRIVE_ID, 1)}));
    EXPECT_EQ(requestsOnce().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, host.texts.m_strMsgDriveMismatch);
    EXPECT_EQ(host.frame.m_bOnline, 0);
    EXPECT_EQ(tables().allRaw()[IDENTIFICATION_SLOT], QStringLiteral("36"));
    EXPECT_FALSE(engine->IsDriveIdentified());

    // A posted request is not carried out either.
    engine->PostWriteParam(102, 100, 6000);
    spinFor(200);
    EXPECT_EQ(requestsOnce().size(), 1u);

    // Online again identifies again; the right drive is then polled.
    drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(waitRequests(3));
    EXPECT_TRUE(sequenceAt(1, {ModbusFrame::readRequest(1, REG_DRIVE_ID, 1), readBlock(0)}));
    EXPECT_EQ(host.frame.m_bOnline, 1);
}

TEST_F(Link, IdentificationRefusedByExceptionIsAMismatch)
{
    drive->setInvalidRange(REG_DRIVE_ID, REG_DRIVE_ID);
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(spinUntil([&] { return ui.boxes().size() == 1; }));
    spinFor(300);
    EXPECT_EQ(requestsOnce().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, host.texts.m_strMsgDriveMismatch);
    EXPECT_EQ(host.frame.m_bOnline, 0);
    EXPECT_FALSE(engine->IsDriveIdentified());
}

TEST_F(Link, BytesAreHandledWhileAReplyBoxIsUp)
{
    // The box of a refused identification: the bytes behind the reply are
    // taken before the box shows, and the box does not hold up the handler.
    int countInBox = -1;
    qsizetype waitingInBox = -1;
    ui.setHandler([&](const RecordedBox&) {
        spinFor(100);
        countInBox = EngineProbe::RxByteCount(*engine);
        waitingInBox = EngineProbe::Port(*engine).GetInBufferCount();
        return IDOK;
    });
    drive->setRegister(REG_DRIVE_ID, 36);
    drive->queueFault(SimulatedDrive::Fault::extraBytes(QByteArray::fromHex("010203")));
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(spinUntil([&] { return countInBox >= 0; }));
    EXPECT_EQ(countInBox, 7);  // the bytes of the reply; the 3 behind it are no reply's
    EXPECT_EQ(waitingInBox, 0);
    EXPECT_EQ(host.frame.m_bOnline, 0);
}

TEST_F(Link, OnlyRepliesFromOurNodeShowTheLinkAlive)
{
    // Another node answers in the drive's place: sound frames, but not ours.
    const QByteArray foreign = ModbusFrame::readReply(2, {DRIVE_ID_VALUE});
    drive->setPersistentFault(SimulatedDrive::Fault::noiseInstead(foreign));
    ASSERT_TRUE(engine->StartCommunication());
    // Until the identification went out again, its first answer judged.
    bool online = false;
    ASSERT_TRUE(spinUntil([&] {
        online |= host.frame.m_bOnline == 1;
        return drive->replyCount() >= 1 && drive->requestCount() >= 2;
    }));
    EXPECT_FALSE(online);
    EXPECT_EQ(EngineProbe::RxByteCount(*engine), 0);

    // Our drive: online, and its replies move the count.
    drive->clearFaults();
    // The connect ends: the engine gives up, or a last send is answered.
    ASSERT_TRUE(spinUntil([&] { return seqState() != SEQ_IDENTIFY; }));
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(spinUntil([&] { return host.frame.m_bOnline == 1 && engine->PollCycles() >= 1; }));
    EXPECT_GT(EngineProbe::RxByteCount(*engine), 0);

    // The other node again, while polling: the count stands still.
    drive->setPersistentFault(SimulatedDrive::Fault::noiseInstead(foreign));
    // The reply on its way when the other node took over, and one of the
    // other node's.
    const int replies = drive->replyCount();
    ASSERT_TRUE(spinUntil([&] { return drive->replyCount() >= replies + 2; }));
    const int count = EngineProbe::RxByteCount(*engine);
    // Its reply to the read on the line spoiled by the other node's: the
    // read goes out again.
    const int sent = drive->requestCount();
    ASSERT_TRUE(spinUntil([&] { return drive->requestCount() > sent; }));
    EXPECT_EQ(EngineProbe::RxByteCount(*engine), count);
}

// The program is held up (a loaded machine) while the drive answers: the
// reply waits in the port, not handled yet. It is not taken for activity
// before it is handled, but it shows as waiting; once handled it is both.
TEST_F(Link, AReplyWaitingWhileTheProgramWasHeldUpShowsAsWaitingInput)
{
    goOnline();
    ASSERT_TRUE(waitRequests(3));
    // A read on the line, its reply a moment away.
    drive->setReplyDelay(std::chrono::milliseconds(200));
    const int sent = drive->requestCount();
    ASSERT_TRUE(waitRequests(sent + 1));
    engine->TakeLinkActivity();  // what came before
    EXPECT_FALSE(engine->InputWaiting());
    // Held up: no event is handled until the whole reply is in the port.
    const QByteArray read = requests()[sent];
    ASSERT_EQ(read[1], 0x03);
    ASSERT_TRUE(EngineProbe::HoldUntilUnread(*engine, ModbusFrame::readReplyLength(read)));
    EXPECT_FALSE(engine->TakeLinkActivity());
    EXPECT_TRUE(engine->InputWaiting());
    drive->setReplyDelays({});
    // The reply is taken as such once handled: polling goes on.
    EXPECT_TRUE(waitRequests(sent + 2));
    EXPECT_TRUE(engine->TakeLinkActivity());
}

// Whatever answers after a new connect is identified before anything else
// goes out: the drive, the port or the node address may have changed.
TEST_F(Link, EveryConnectIdentifiesTheDriveFirst)
{
    const QByteArray identify = ModbusFrame::readRequest(1, REG_DRIVE_ID, 1);
    const struct
    {
        const char* name;
        std::function<void()> reconnect;
        std::vector<QByteArray> sent;  // from the connect on
        bool refused;
    } cases[] = {
        {"offline and online again", [&] { offlineAndOnline(); }, {identify, readBlock(0), readBlock(1)}, false},
        {"the link started again while polling", [&] { ASSERT_TRUE(engine->StartCommunication()); },
         {identify, readBlock(0), readBlock(1)}, false},
        {"another drive of this series at another node",
         [&] {
             drive->setNodeAddress(9);
             host.frame.m_nNodeAddress = 9;
             offlineAndOnline();
         },
         {ModbusFrame::readRequest(9, REG_DRIVE_ID, 1), ModbusFrame::readRequest(9, 1, 24)}, false},
        {"a drive of the other series on the cable",
         [&] {
             drive->setRegister(REG_DRIVE_ID, 32);
             offlineAndOnline();
         },
         {identify}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drive->setNodeAddress(1);
        host.frame.m_nNodeAddress = 1;
        drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
        ui.clear();
        offlineAndOnline();
        ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
        engine->PostWriteParam(102, 100, 5000);
        const int from = drive->requestCount();
        c.reconnect();
        ASSERT_TRUE(waitRequests(from + static_cast<int>(c.sent.size())));
        if (c.refused) {
            ASSERT_TRUE(spinUntil([&] { return !ui.boxes().isEmpty(); }));
            spinFor(300);
            EXPECT_EQ(requestsOnce(from).size(), 1u);
            EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgDriveMismatch});
            EXPECT_EQ(host.frame.m_bOnline, 0);
            EXPECT_FALSE(engine->IsDriveIdentified());
        } else {
            EXPECT_TRUE(ui.boxes().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('|')));
        }
        EXPECT_TRUE(sequenceAt(from, c.sent));
        EXPECT_NE(drive->registerValue(102), 5000);
    }
}

TEST_F(Link, NodeAddressOutsideTheRangeIsRefused)
{
    for (int node : {0, 248, -3}) {
        ui.clear();
        host.frame.m_nNodeAddress = node;
        EXPECT_FALSE(engine->StartCommunication());
        ASSERT_EQ(ui.boxes().size(), 1);
        EXPECT_TRUE(ui.boxes()[0].text.contains(QLatin1String("247")));
    }
    spinFor(100);
    EXPECT_EQ(drive->requestCount(), 0);
}

TEST_F(Link, FramesCarryTheNodeAddress)
{
    drive->setNodeAddress(247);
    host.frame.m_nNodeAddress = 247;
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(waitRequests(3));
    EXPECT_TRUE(sequenceAt(0, {ModbusFrame::readRequest(247, REG_DRIVE_ID, 1),
                               ModbusFrame::readRequest(247, 1, 24),
                               ModbusFrame::readRequest(247, engine->ReadBlock(1).nRegister,
                                                        engine->ReadBlock(1).nCount)}));
}

TEST_F(Link, OnlinePollWriteCommandAndDownloadInOneRun)
{
    goOnline();
    ASSERT_TRUE(waitPollCycles());
    for (int k = 0; k < 505; ++k)
        ASSERT_EQ(tables().allRaw()[k], expectedRaw(k)) << k;

    auto runFrom = [&](int from, const std::vector<QByteArray>& frames) {
        int at = -1;
        EXPECT_TRUE(spinUntil([&] { return (at = find(frames.front(), from)) >= 0; }));
        EXPECT_TRUE(waitRequests(at + static_cast<int>(frames.size())));
        EXPECT_TRUE(sequenceAt(at, frames));
        return at;
    };
    // A parameter write.
    int from = drive->requestCount();
    engine->PostWriteParam(102, 100, 6000);
    from = runFrom(from, {single(102, 6000), readBlock(0)});
    // A control word.
    engine->PostControlWord(CMD_FORWARD);
    from = runFrom(from, {controlWord(CW_STOP), controlWord(CW_RUN_FWD), readBlock(0)});
    // A download of the values just read.
    for (int k = 0; k < 505; ++k)
        host.frame.m_strDownloadRaw[k] = tables().allRaw()[k];
    engine->PostDownload();
    std::vector<QByteArray> download;
    for (int b = 0; b < engine->WriteBlockCount(); ++b) {
        const RegisterBlock& block = engine->WriteBlock(b);
        QList<int> values;
        for (int i = 0; i < block.nCount; ++i)
            values << tables().allRaw()[block.nSeq + i].toInt();
        download.push_back(ModbusFrame::writeMultipleRequest(1, block.nRegister, values));
    }
    download.push_back(controlWord(CW_STOP));
    download.push_back(controlWord(CW_APPLY));
    download.push_back(readBlock(0));
    runFrom(from, download);
    EXPECT_EQ(boxTexts(), (QStringList{host.texts.m_strMsgModifyOk, host.texts.m_strMsgDownloadOk}));
    // The download wrote the values it was given.
    EXPECT_EQ(drive->registerValue(102), quint16(host.frame.m_strDownloadRaw[25].toInt()));
}

} // namespace
