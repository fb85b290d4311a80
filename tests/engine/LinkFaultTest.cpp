// Refusals and broken replies: an exception reply in each state of the
// engine, and every fault the relay injects. No wrong value may reach the
// value tables, the chain never hangs, and a silent drive leaves the link
// supervision to report the loss.
#include "tests/engine/LinkFixture.h"
#include "tests/support/EngineProbe.h"

namespace {

class Faults : public LinkTest
{
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        goOnline();
        ASSERT_TRUE(waitPollCycles());
    }
    int logEnd() const { return drive->requestCount(); }

    // Has the drive refuse the frame the engine schedules once ready() holds;
    // returns its index in the request log.
    int refuseWhen(const std::function<bool()>& ready)
    {
        if (!spinUntil(ready))
            return -1;
        const int refused = logEnd();
        drive->forceException(4);
        return refused;
    }
    // The refusal's box, then polling again from block 0.
    void expectRefusal(int refused, const QString& box)
    {
        ASSERT_GE(refused, 0) << "the state was never reached";
        ASSERT_TRUE(spinUntil([&] { return !ui.boxes().isEmpty(); }));
        ASSERT_TRUE(waitRequests(refused + 3));
        EXPECT_EQ(boxTexts(), QStringList{box});
        EXPECT_EQ(ui.boxes()[0].caption, host.texts.m_strCapWarning);
        EXPECT_EQ(nextOnce(refused + 1, 2), (std::vector<QByteArray>{readBlock(0), readBlock(1)}));
        EXPECT_EQ(EngineProbe::Request(*engine), REQ_NONE);
        EXPECT_EQ(host.frame.m_bPromptClosed, 1);
    }
    int flags() const
    {
        const MainFrameState& f = host.frame;
        return f.m_bReqFaultReset + f.m_bReqSaveParams + f.m_bReqForward + f.m_bReqReverse + f.m_bReqJog +
               f.m_bReqStop + f.m_bReqApply;
    }
    void fillDownload()
    {
        for (int k = 0; k < ALL_TABLE_ROWS; ++k)
            host.frame.m_strDownloadRaw[k] = QString::number(k % 50);
    }
    QByteArray firstWriteBlock() const
    {
        const RegisterBlock& b = engine->WriteBlock(0);
        QList<int> values;
        for (int i = 0; i < b.nCount; ++i)
            values << (b.nSeq + i) % 50;
        return ModbusFrame::writeMultipleRequest(1, b.nRegister, values);
    }
};

TEST_F(Faults, ExceptionWhilePolling)
{
    const int reg = engine->ReadBlock(5).nRegister;
    expectRefusal(refuseWhen([&] { return seqState() == reg; }), host.texts.m_strMsgModifyFailed);
}

TEST_F(Faults, ExceptionToAParameterWrite)
{
    engine->PostWriteParam(102, 100, 7000);
    expectRefusal(refuseWhen([&] { return seqState() == SEQ_WRITE_PARAM; }),
                  host.texts.m_strMsgModifyFailed);
}

TEST_F(Faults, ExceptionToTheApplyStep)
{
    engine->PostWriteParam(905, 1, 3);
    expectRefusal(refuseWhen([&] { return seqState() == SEQ_CW_COMMAND; }),
                  host.texts.m_strMsgModifyFailed);
    EXPECT_EQ(flags(), 0);
}

TEST_F(Faults, ExceptionToAFaultReset)
{
    engine->PostControlWord(CMD_FAULT_RESET);
    expectRefusal(refuseWhen([&] { return seqState() == SEQ_CW_COMMAND; }),
                  host.texts.m_strMsgModifyFailed);
    EXPECT_EQ(flags(), 0);
    EXPECT_EQ(host.frame.m_bFaultResetPending, 0);
    ASSERT_TRUE(waitRequests(logEnd() + 36));
    EXPECT_EQ(host.faultResetResults, 0);
}

TEST_F(Faults, ExceptionWhileJogging)
{
    engine->PostControlWord(CMD_JOG);
    const int refused = refuseWhen([&] { return seqState() == SEQ_JOG; });
    expectRefusal(refused, host.texts.m_strMsgModifyFailed);
    EXPECT_EQ(flags(), 0);
    spinFor(100);
    EXPECT_EQ(find(single(REG_CONTROL_WORD, CW_JOG), refused + 1), -1);
}

TEST_F(Faults, ExceptionToRegisterWritesAndEnable)
{
    engine->PostWriteRegister(REG_SET_FREQ, 5, 0);
    expectRefusal(refuseWhen([&] { return seqState() == SEQ_WRITE_REGISTER; }),
                  host.texts.m_strMsgModifyFailed);
    ui.clear();
    engine->PostEnable(1, 1);
    expectRefusal(refuseWhen([&] {
                      return seqState() == SEQ_WRITE_REGISTER &&
                             EngineProbe::WriteRegister(*engine) == REG_REF_SOURCE;
                  }),
                  host.texts.m_strMsgModifyFailed);
}

TEST_F(Faults, ExceptionToAMonitorChannel)
{
    for (int i = 0; i < 4; ++i)
        engine->SetMonitorChannel(i, 25, 102);
    engine->StartMonitor();
    expectRefusal(refuseWhen([&] { return seqState() == SEQ_MONITOR_CH3; }),
                  host.texts.m_strMsgModifyFailed);
}

// The refusal's box also says how far the download got: the lines of the
// blocks the drive confirmed, and the block (or the apply word) it refused.
TEST_F(Faults, DownloadRefusedInEachStateEndsCleanly)
{
    const int blocks = engine->WriteBlockCount();
    const struct
    {
        const char* name;
        std::function<bool(CKorvexView&)> ready;
        int refusedBlock;  // the block count: the apply word
    } states[] = {
        {"block 4",
         [](CKorvexView& e) {
             return EngineProbe::SeqState(e) == SEQ_DOWNLOAD_BLOCK && EngineProbe::WriteBlockIndex(e) == 5;
         },
         4},
        {"last block", [](CKorvexView& e) { return EngineProbe::SeqState(e) == SEQ_DOWNLOAD_LAST; }, blocks - 1},
        {"apply word", [](CKorvexView& e) { return EngineProbe::SeqState(e) == SEQ_DOWNLOAD_CW_APPLY; }, blocks},
    };
    fillDownload();
    for (const auto& s : states) {
        ui.clear();
        engine->PostDownload();
        const int refused = refuseWhen([&] { return s.ready(*engine); });
        expectRefusal(refused, downloadRefusedText(s.refusedBlock, host.texts));
        EXPECT_FALSE(engine->HasCutShortDownload()) << "the box told it: " << s.name;
        EXPECT_EQ(host.frame.m_bDownloading, 0) << s.name;
        EXPECT_EQ(writeBlockIndex(), 1) << s.name;
        EXPECT_EQ(host.frame.m_bReqApply, 0) << s.name;
        EXPECT_FALSE(host.timers.IsTimerRunning(TIMER_DOWNLOAD_KEEPALIVE)) << s.name;
    }
    // The next download starts from the first block and ends with success.
    ui.clear();
    const int from = logEnd();
    engine->PostDownload();
    ASSERT_TRUE(spinUntil([&] { return find(firstWriteBlock(), from) >= 0; }));
    ASSERT_TRUE(spinUntil([&] { return !ui.boxes().isEmpty(); }));
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgDownloadOk});
    EXPECT_FALSE(engine->HasCutShortDownload());
}

// Going offline keeps how far the download got, once, for the main frame
// to tell: blocks 0 to 2 confirmed, block 3 on its way.
TEST_F(Faults, GoingOfflineDuringADownloadClearsIt)
{
    fillDownload();
    engine->PostDownload();
    ASSERT_TRUE(spinUntil([&] { return writeBlockIndex() == 4; }));
    engine->OnLinkDown();
    EngineProbe::Port(*engine).SetPortOpen(false);
    EXPECT_EQ(host.frame.m_bDownloading, 0);
    EXPECT_EQ(writeBlockIndex(), 1);
    EXPECT_FALSE(host.timers.IsTimerRunning(TIMER_DOWNLOAD_KEEPALIVE));
    EXPECT_FALSE(engine->IsDownloadPending());
    ASSERT_TRUE(engine->HasCutShortDownload());
    EXPECT_EQ(engine->TakeCutShortDownload().Describe(host.texts), downloadStoppedAt(3, false).Describe(host.texts));
    EXPECT_FALSE(engine->HasCutShortDownload());
    // The block on its way may reach the drive's log after this.
    const int end = logEnd() - 1;
    const QByteArray identification = ModbusFrame::readRequest(1, REG_DRIVE_ID, 1);
    openPort(QStringLiteral("115200,N,8,1"));
    ASSERT_TRUE(engine->StartCommunication());
    int id = -1;
    ASSERT_TRUE(spinUntil([&] { return (id = find(identification, end)) >= 0; }));
    EXPECT_LE(id, end + 2);
    EXPECT_TRUE(sequenceAt(id, {identification, readBlock(0)}));
    engine->PostDownload();
    ASSERT_TRUE(spinUntil([&] { return find(firstWriteBlock(), end) >= 0; }));
    EXPECT_TRUE(ui.boxes().isEmpty());
}

// A reply spoiled in one of these ways is discarded; the same read goes out
// again, as soon as the line is quiet (after the reply time-out when no
// reply came at all), and the chain goes on.
TEST_F(Faults, SpoiledRepliesAreReadAgain)
{
    // The spoiled replies carry 0x1234 in every word, which no parameter holds.
    auto lookAlike = [](int count) {
        QList<int> words;
        for (int i = 0; i < count; ++i)
            words << 0x1234;
        return ModbusFrame::readReply(1, words);
    };
    auto withBody = [](QByteArray frame, const std::function<void(QByteArray&)>& change) {
        frame.chop(2);
        change(frame);
        return ModbusFrame::withCrc(frame);
    };
    const struct
    {
        const char* name;
        std::function<SimulatedDrive::Fault(int count)> fault;
    } cases[] = {
        {"bad CRC", [](int) { return SimulatedDrive::Fault::badCrc(); }},
        {"one byte short", [](int) { return SimulatedDrive::Fault::truncated(1); }},
        {"silence", [](int) { return SimulatedDrive::Fault::silence(); }},
        {"wrong values, bad CRC",
         [&](int n) {
             QByteArray f = lookAlike(n);
             f[f.size() - 1] = static_cast<char>(f[f.size() - 1] ^ 0x55);
             return SimulatedDrive::Fault::noiseInstead(f);
         }},
        {"wrong function",
         [&](int n) {
             return SimulatedDrive::Fault::noiseInstead(withBody(lookAlike(n), [](QByteArray& f) { f[1] = 0x04; }));
         }},
        {"wrong node",
         [&](int n) {
             return SimulatedDrive::Fault::noiseInstead(withBody(lookAlike(n), [](QByteArray& f) { f[0] = 2; }));
         }},
        {"wrong byte count",
         [&](int n) {
             return SimulatedDrive::Fault::noiseInstead(
                 withBody(lookAlike(n), [](QByteArray& f) { f[2] = static_cast<char>(f[2] - 2); }));
         }},
        {"more than the buffer", [](int) { return SimulatedDrive::Fault::noiseInstead(QByteArray(400, '\x01')); }},
    };
    for (const auto& c : cases) {
        // The next poll read scheduled (not yet on the line), whichever block it is.
        const int outstanding = seqState();
        ASSERT_TRUE(spinUntil([&] {
            const int state = seqState();
            return state != outstanding && state > 0 && state < 9000;
        }));
        const int b = EngineProbe::ReadBlockCur(*engine);
        const RegisterBlock block = engine->ReadBlock(b);
        const int at = logEnd();
        drive->queueFault(c.fault(block.nCount));
        bool wrongSeen = false;
        const bool done = spinUntil(
            [&] {
                for (int i = 0; i < block.nCount; ++i)
                    wrongSeen |= tables().allRaw()[block.nSeq + i] == QLatin1String("4660");
                return drive->requestCount() >= at + 3;
            },
            15000);
        ASSERT_TRUE(done) << c.name;
        EXPECT_FALSE(wrongSeen) << c.name;
        EXPECT_TRUE(sequenceAt(at, {readBlock(b), readBlock(b), readBlock((b + 1) % 34)})) << c.name;
    }
    EXPECT_TRUE(ui.boxes().isEmpty());
    ASSERT_TRUE(waitRequests(logEnd() + 35));
    for (int k = 0; k < 505; ++k)
        ASSERT_EQ(tables().allRaw()[k], expectedRaw(k)) << k;
}

// Noise before every reply, each reply intact after a silence: the chain
// goes on without a single resend and every value is the drive's.
TEST_F(Faults, NoiseBeforeEveryReplyCostsNoResend)
{
    using namespace std::chrono_literals;
    const int reg = engine->ReadBlock(5).nRegister;
    ASSERT_TRUE(waitState(reg));
    const int at = logEnd();
    drive->setPersistentFault(SimulatedDrive::Fault::noiseThenGap(QByteArray::fromHex("ff0103"), 2ms));
    ASSERT_TRUE(waitRequests(at + 36, 8000));
    std::vector<QByteArray> expected;
    for (int i = 0; i < 36; ++i)
        expected.push_back(readBlock((5 + i) % 34));
    EXPECT_TRUE(sequenceAt(at, expected));
    for (int k = 0; k < 505; ++k)
        ASSERT_EQ(tables().allRaw()[k], expectedRaw(k)) << k;
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(Faults, BytesAfterAGoodReplyAreDropped)
{
    const int reg = engine->ReadBlock(5).nRegister;
    ASSERT_TRUE(waitState(reg));
    const int at = logEnd();
    drive->queueFault(SimulatedDrive::Fault::extraBytes(QByteArray::fromHex("0103")));
    ASSERT_TRUE(waitRequests(at + 36));
    EXPECT_TRUE(sequenceAt(at, {readBlock(5), readBlock(6), readBlock(7)}));
    for (int k = 0; k < 505; ++k)
        ASSERT_EQ(tables().allRaw()[k], expectedRaw(k)) << k;
}

TEST_F(Faults, ASilentDriveIsLeftToTheLinkSupervision)
{
    const int reg = engine->ReadBlock(5).nRegister;
    ASSERT_TRUE(waitState(reg));
    const int at = logEnd();
    drive->setPersistentFault(SimulatedDrive::Fault::silence());
    // Each send gets its time-out before the next.
    ASSERT_TRUE(waitRequests(at + CKorvexView::REPLY_ATTEMPTS));
    spinFor(1500);
    EXPECT_EQ(logEnd(), at + CKorvexView::REPLY_ATTEMPTS);
    EXPECT_TRUE(sequenceAt(at, {readBlock(5), readBlock(5), readBlock(5)}));
    // The counter stands still for a whole second: the main frame's status
    // tick reports the loss.
    const int count = EngineProbe::RxByteCount(*engine);
    spinFor(1000);
    EXPECT_EQ(EngineProbe::RxByteCount(*engine), count);
    EXPECT_EQ(host.frame.m_bOnline, 1);
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(Faults, ADownloadToASilentDriveStopsItsKeepAlive)
{
    fillDownload();
    engine->PostDownload();
    ASSERT_TRUE(spinUntil([&] { return writeBlockIndex() == 3; }));
    drive->setPersistentFault(SimulatedDrive::Fault::silence());
    ASSERT_TRUE(spinUntil([&] { return host.frame.m_bDownloading == 0; }));
    EXPECT_EQ(writeBlockIndex(), 1);
    EXPECT_TRUE(spinUntil([&] { return !host.timers.IsTimerRunning(TIMER_DOWNLOAD_KEEPALIVE); }));
    // Kept for the link-loss box: the block the drive did not answer on its way.
    ASSERT_TRUE(engine->HasCutShortDownload());
    const CutShortDownload cut = engine->TakeCutShortDownload();
    EXPECT_GE(cut.nBlocksConfirmed, 2);
    EXPECT_EQ(cut.pending.nFirst, blockLines(cut.nBlocksConfirmed, cut.nBlocksConfirmed).nFirst);
    EXPECT_FALSE(cut.bRefused);
    const int count = EngineProbe::RxByteCount(*engine);
    spinFor(1000);
    EXPECT_EQ(EngineProbe::RxByteCount(*engine), count);
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(Faults, AClosedLineStopsTheChain)
{
    const int reg = engine->ReadBlock(5).nRegister;
    ASSERT_TRUE(waitState(reg));
    const int at = logEnd();
    drive->queueFault(SimulatedDrive::Fault::closeLine());
    // The port closed, and the chain given up on it.
    ASSERT_TRUE(spinUntil(
        [&] { return !EngineProbe::Port(*engine).GetPortOpen() && !EngineProbe::Wire(*engine).Busy(); }));
    EXPECT_EQ(logEnd(), at + 1);
    EXPECT_TRUE(ui.boxes().isEmpty());
    // A new line: going online again identifies the drive and polls from
    // block 0.
    const QString path = drive->restoreLine();
    ASSERT_FALSE(path.isEmpty());
    engine->OnLinkDown();
    openPort(QStringLiteral("115200,N,8,1"));
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(waitRequests(at + 4));
    EXPECT_TRUE(sequenceAt(at + 1, {ModbusFrame::readRequest(1, REG_DRIVE_ID, 1), readBlock(0), readBlock(1)}));
}

TEST_F(Faults, GoingOfflineWhileAReplyBoxIsUpSendsNothingAfterIt)
{
    ui.setHandler([&](const RecordedBox&) {
        engine->OnLinkDown();
        return IDOK;
    });
    engine->PostWriteParam(102, 100, 4000);
    ASSERT_TRUE(spinUntil([&] { return !ui.boxes().isEmpty(); }));
    const int end = logEnd();
    spinFor(300);
    EXPECT_EQ(logEnd(), end);
}

} // namespace
