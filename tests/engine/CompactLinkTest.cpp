// The compact edition's link against the simulated drive answering as an
// LQ600 (identification 32): identification, the poll chain of each user
// version, decoding, and every request sequence frame by frame, all with
// single-register writes of the control word.
#include "tests/engine/LinkFixture.h"

#include "compact/CompactProfile.h"
#include "compact/CompactUiTexts.h"
#include "tests/support/EngineProbe.h"

namespace {

constexpr int COMPACT_ID = 32;
constexpr int CONTROL_WORD = 312;  // P03.12
constexpr int SET_FREQ = 207;      // P02.07
constexpr int CONTROL_MODE = 103;  // P01.03
constexpr int REF_SOURCE = 104;    // P01.04

class CompactLink : public LinkTest
{
protected:
    void SetUp() override {}  // each test starts the user version it needs

    // The engine of the compact edition for the user version, on a line to
    // a drive whose every parameter register holds driveValue of its row.
    void start(const QString& version, int driveId = COMPACT_ID)
    {
        if (engine)
            EngineProbe::Port(*engine).SetPortOpen(false);
        engine.reset();
        drive = std::make_unique<SimulatedDrive>(driveOptions());
        ASSERT_TRUE(drive->isRunning()) << qPrintable(drive->errorString());
        host.frame = MainFrameState();
        host.app.m_strUserVersion = version;
        host.texts.LoadUiTexts(CompactUiTexts(), QStringLiteral("英文"));
        engine = std::make_unique<CKorvexView>(&host, CompactProfile());
        engine->OnInitialUpdate();
        engine->OnCreate();
        ASSERT_GE(engine->ReadBlockCount(), 2);
        for (int k = 0; k < tables().allRows(); ++k)
            drive->setRegister(registerOf(k), driveValue(k));
        drive->setRegister(REG_DRIVE_ID, driveId);
        openPort(QStringLiteral("115200,N,8,1"));
        ui.clear();
    }
    // Online and one whole poll cycle behind.
    void startOnline(const QString& version)
    {
        start(version);
        goOnline();
        ASSERT_TRUE(waitRequests(2 + engine->ReadBlockCount()));
    }
    int logEnd() const { return drive->requestCount(); }
    int waitFor(const QByteArray& f, int from)
    {
        int at = -1;
        spinUntil([&] { return (at = find(f, from)) >= 0; });
        return at;
    }
    static QByteArray cw(int word) { return single(CONTROL_WORD, word); }
    // No block write of the control word ever goes out.
    void expectNoBlockWrites() const
    {
        for (const QByteArray& r : requests())
            EXPECT_FALSE(r[1] == char(FC_WRITE_MULTIPLE_REGISTERS) && r[3] == char(CONTROL_WORD - 1))
                << r.toHex(' ').constData();
    }
};

TEST_F(CompactLink, IdentifiesThenPollsEveryBlockOfEachVersionInOrder)
{
    for (const char* version : {"V2.04", "V2.03", "V2.02"}) {
        SCOPED_TRACE(version);
        start(QString::fromLatin1(version));
        goOnline();
        const int blocks = engine->ReadBlockCount();
        std::vector<QByteArray> expected{QByteArray::fromHex("0103 1e1d 0001 1224")};
        for (int b = 0; b < blocks; ++b)
            expected.push_back(readBlock(b));
        expected.push_back(readBlock(0));
        ASSERT_TRUE(orderAt(0, expected));
        EXPECT_EQ(requests()[1], QByteArray::fromHex("0103 0064 001a 85de"));  // P01.01, 26 registers
        // Every value of the cycle, signed where the row's minimum is
        // negative and scaled by its unit.
        ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= 1; }));
        int signedRows = 0;
        for (int k = 0; k < tables().allRows(); ++k) {
            const QString* row = tables().allRow(tables().allParamsN(), k);
            ASSERT_EQ(tables().allRaw()[k], expectedRaw(k)) << k;
            ASSERT_EQ(tables().allDisplay()[k], FormatByScale(UnitToScale(row[PCOL_UNIT]), expectedRaw(k))) << k;
            signedRows += tables().allRaw()[k].startsWith(QLatin1Char('-'));
        }
        EXPECT_GT(signedRows, 0);
        EXPECT_TRUE(ui.boxes().isEmpty());
    }
}

TEST_F(CompactLink, AFullEditionDriveIsRefusedAndOnlineIdentifiesAgain)
{
    start(QStringLiteral("V2.04"), DRIVE_ID_VALUE);
    const QByteArray identify = QByteArray::fromHex("0103 1e1d 0001 1224");
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(spinUntil([&] { return !ui.boxes().isEmpty(); }));
    spinFor(100);
    EXPECT_EQ(requests(), std::vector<QByteArray>{identify});
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgDriveMismatch});
    EXPECT_EQ(host.frame.m_bOnline, 0);
    EXPECT_FALSE(engine->IsDriveIdentified());
    // A request posted meanwhile is not carried out on the next link.
    engine->PostWriteParam(108, 1, 5);

    drive->setRegister(REG_DRIVE_ID, COMPACT_ID);
    ASSERT_TRUE(engine->StartCommunication());
    ASSERT_TRUE(waitRequests(3 + engine->ReadBlockCount()));
    EXPECT_TRUE(sequenceAt(1, {identify, readBlock(0), readBlock(1)}));
    EXPECT_EQ(find(single(108, 5)), -1);
}

TEST_F(CompactLink, AFullEditionDriveOnTheCableAfterOfflineIsIdentifiedAndRefused)
{
    startOnline(QStringLiteral("V2.04"));
    const QByteArray identify = QByteArray::fromHex("0103 1e1d 0001 1224");
    engine->PostWriteParam(108, 1, 5);
    // Offline, another drive on the cable, online: its identification and
    // nothing else.
    drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
    const int from = logEnd();
    offlineAndOnline();
    ASSERT_TRUE(spinUntil([&] { return !ui.boxes().isEmpty(); }));
    spinFor(300);
    EXPECT_EQ(logEnd(), from + 1);
    EXPECT_TRUE(sequenceAt(from, {identify}));
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgDriveMismatch});
    EXPECT_EQ(host.frame.m_bOnline, 0);
    EXPECT_FALSE(engine->IsDriveIdentified());
    EXPECT_EQ(find(single(108, 5)), -1);

    // The edition's drive again: identified, then polled.
    drive->setRegister(REG_DRIVE_ID, COMPACT_ID);
    offlineAndOnline();
    ASSERT_TRUE(waitRequests(from + 4));
    EXPECT_TRUE(sequenceAt(from + 1, {identify, readBlock(0), readBlock(1)}));
}

// A read of P04 shaped like the first block (P01.01 to P01.26), cut off by
// going offline and online, its reply coming after the hold: it never lands
// in P01.
TEST_F(CompactLink, AReplyCutOffByOfflineNeverLandsInAnotherRow)
{
    startOnline(QStringLiteral("V2.04"));
    int same = 1;
    while (same < engine->ReadBlockCount() && engine->ReadBlock(same).nCount != engine->ReadBlock(0).nCount)
        ++same;
    ASSERT_LT(same, engine->ReadBlockCount());
    const int wrong = wrongRowAfterACutOff([&] { return seqState() == engine->ReadBlock(same).nRegister; });
    EXPECT_EQ(wrong, -1) << "row " << wrong << " holds " << qPrintable(tables().allRaw()[qMax(wrong, 0)]);
    EXPECT_TRUE(ui.boxes().isEmpty()) << qPrintable(boxTexts().join(QLatin1Char('|')));
}

TEST_F(CompactLink, ParameterWritesAndTheApplyStep)
{
    const struct
    {
        int reg;
        int polledWord;             // the control word the drive shows
        std::vector<int> words;     // control words after the value's echo
    } cases[] = {
        {108, 0, {}},                    // P01.08: the value alone
        {405, 8, {8 | CW_APPLY, CW_APPLY}},   // P04.05 while running forward
        {411, CW_APPLY, {CW_APPLY, CW_APPLY}},
    };
    startOnline(QStringLiteral("V2.04"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reg);
        ui.clear();
        drive->setRegister(CONTROL_WORD, c.polledWord);
        const int cycle = engine->PollCycles();
        ASSERT_TRUE(spinUntil([&] { return engine->PollCycles() >= cycle + 2; }));
        const int from = logEnd();
        engine->PostWriteParam(c.reg, 1, 3);
        const int at = waitFor(single(c.reg, 3), from);
        ASSERT_GE(at, 0);
        std::vector<QByteArray> expected{single(c.reg, 3)};
        for (int w : c.words)
            expected.push_back(cw(w));
        expected.push_back(readBlock(0));
        ASSERT_TRUE(waitRequests(at + static_cast<int>(expected.size())));
        EXPECT_TRUE(sequenceAt(at, expected));
        EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgModifyOk});
        EXPECT_EQ(host.frame.m_bReqApply, 0);
        EXPECT_EQ(host.frame.m_bPromptClosed, 1);
    }
    // Restoring the factory settings writes P01.01.
    ui.clear();
    const int from = logEnd();
    engine->PostLoadDefault();
    const int at = waitFor(single(101, 1), from);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(waitRequests(at + 2));
    EXPECT_TRUE(sequenceAt(at, {single(101, 1), readBlock(0)}));
    expectNoBlockWrites();
}

TEST_F(CompactLink, ControlCommandsAreSingleWritesOfTheControlWord)
{
    const struct
    {
        const char* name;
        std::function<void(CKorvexView&)> post;
        std::vector<QByteArray> frames;
        QString box;
    } cases[] = {
        {"fault reset", [](CKorvexView& e) { e.PostControlWord(CMD_FAULT_RESET); },
         {cw(CW_FAULT_RESET), QByteArray::fromHex("0106 0137 0000 39f8")}, {}},
        {"save", [](CKorvexView& e) { e.PostControlWord(CMD_SAVE_PARAMS); }, {cw(CW_SAVE_PARAMS)},
         QStringLiteral("save")},
        {"forward", [](CKorvexView& e) { e.PostControlWord(CMD_FORWARD); }, {cw(CW_RUN_FWD)}, {}},
        {"reverse", [](CKorvexView& e) { e.PostControlWord(CMD_REVERSE); }, {cw(CW_RUN_REV)}, {}},
        {"stop", [](CKorvexView& e) { e.PostControlWord(CMD_STOP); }, {cw(CW_STOP)}, {}},
        {"coast stop", [](CKorvexView& e) { e.PostCoastStop(); }, {cw(CW_COAST)}, {}},
        {"enable", [](CKorvexView& e) { e.PostEnable(2, 0); }, {single(CONTROL_MODE, 1), single(REF_SOURCE, 3)}, {}},
        {"disable", [](CKorvexView& e) { e.PostDisable(); }, {single(CONTROL_MODE, 0), single(REF_SOURCE, 2)}, {}},
        {"test dialog write", [](CKorvexView& e) { e.PostWriteRegister(SET_FREQ, -500, 0); },
         {ModbusFrame::withCrc(QByteArray::fromHex("010600cefe0c"))}, QStringLiteral("modify")},
        {"set frequency", [](CKorvexView& e) { e.PostWriteRegister(SET_FREQ, 2500, 1); }, {single(SET_FREQ, 2500)},
         {}},
    };
    startOnline(QStringLiteral("V2.04"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        const int from = logEnd();
        c.post(*engine);
        const int at = waitFor(c.frames[0], from);
        ASSERT_GE(at, 0);
        std::vector<QByteArray> expected = c.frames;
        expected.push_back(readBlock(0));
        ASSERT_TRUE(waitRequests(at + static_cast<int>(expected.size())));
        EXPECT_TRUE(sequenceAt(at, expected));
        EXPECT_EQ(requests()[at - 1][1], 0x03);  // started after a read reply
        const QString box = c.box == QLatin1String("save")     ? host.texts.m_strMsgSaveOk
                            : c.box == QLatin1String("modify") ? host.texts.m_strMsgModifyOk
                                                               : QString();
        EXPECT_EQ(boxTexts(), box.isEmpty() ? QStringList() : QStringList{box});
        const MainFrameState& f = host.frame;
        EXPECT_EQ(f.m_bReqFaultReset + f.m_bReqSaveParams + f.m_bReqForward + f.m_bReqReverse + f.m_bReqJog +
                      f.m_bReqStop + f.m_bReqApply,
                  0);
        if (QLatin1String(c.name) == QLatin1String("fault reset")) {
            // No box: the result comes after the next complete cycle.
            EXPECT_EQ(host.faultResetResults, 0);
            ASSERT_TRUE(spinUntil([&] { return host.faultResetResults == 1; }));
            EXPECT_GE(logEnd(), at + 2 + engine->ReadBlockCount());
        }
    }
    expectNoBlockWrites();
}

TEST_F(CompactLink, JogRepeatsWhileHeldAndStopsOnRelease)
{
    startOnline(QStringLiteral("V2.04"));
    const int from = logEnd();
    engine->PostControlWord(CMD_JOG);
    const int at = waitFor(cw(CW_JOG), from);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(waitRequests(at + 6));
    engine->PostControlWord(CMD_STOP);  // the button is released
    const int stop = waitFor(cw(CW_STOP), at);
    ASSERT_GE(stop, 0);
    ASSERT_TRUE(waitRequests(stop + 2));
    std::vector<QByteArray> expected;
    for (int i = at; i < stop; ++i)
        expected.push_back(cw(CW_JOG));
    expected.push_back(cw(CW_STOP));
    expected.push_back(readBlock(0));
    EXPECT_GE(stop - at, 6);
    EXPECT_TRUE(sequenceAt(at, expected));
    spinFor(100);
    EXPECT_EQ(find(cw(CW_JOG), stop), -1);
    EXPECT_EQ(host.frame.m_bReqJog + host.frame.m_bReqStop, 0);
    EXPECT_TRUE(ui.boxes().isEmpty());
    expectNoBlockWrites();
}

TEST_F(CompactLink, DownloadOfV204AndADownloadInterruptedStartsAgainFromItsFirstBlock)
{
    startOnline(QStringLiteral("V2.04"));
    // The catalogue's blocks less the command rows P01.01 (load default),
    // P01.17 (auto-tune), P03.03 (parameter cloning) and P03.12 (the
    // control word), which a download never writes.
    const struct { int reg; int count; } blocks[] = {{102, 15}, {118, 9},  {201, 33}, {301, 2},  {304, 8},
                                                      {313, 15}, {401, 16}, {421, 2},  {424, 15}, {441, 8}};
    constexpr int blockCount = static_cast<int>(std::size(blocks));
    ASSERT_EQ(engine->WriteBlockCount(), blockCount);
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        host.frame.m_strDownloadRaw[k] = QString::number(k % 40);
    std::vector<QByteArray> expected;
    for (int b = 0; b < blockCount; ++b) {
        const RegisterBlock& block = engine->WriteBlock(b);
        ASSERT_EQ(block.nRegister, blocks[b].reg);
        ASSERT_EQ(block.nCount, blocks[b].count);
        QList<int> values;
        for (int i = 0; i < block.nCount; ++i)
            values << (block.nSeq + i) % 40;
        expected.push_back(ModbusFrame::writeMultipleRequest(1, block.nRegister, values));
    }
    expected.push_back(cw(CW_APPLY));
    expected.push_back(cw(CW_APPLY));
    expected.push_back(readBlock(0));

    // Refused at the fourth block: the box, and the download state cleared.
    engine->PostDownload();
    ASSERT_TRUE(spinUntil([&] { return seqState() == SEQ_DOWNLOAD_BLOCK && writeBlockIndex() == 4; }));
    drive->forceException(4);
    ASSERT_TRUE(spinUntil([&] { return !ui.boxes().isEmpty(); }));
    EXPECT_EQ(boxTexts(), QStringList{downloadRefusedText(3, host.texts)});
    ASSERT_TRUE(spinUntil([&] { return EngineProbe::Request(*engine) == REQ_NONE && seqState() < 9000; }));
    EXPECT_EQ(host.frame.m_bDownloading, 0);
    EXPECT_EQ(writeBlockIndex(), 1);

    // The next download sends every block from the first, then the apply
    // word twice, then the box.
    ui.clear();
    const int from = logEnd();
    engine->PostDownload();
    const int at = waitFor(expected[0], from);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(waitRequests(at + static_cast<int>(expected.size())));
    EXPECT_TRUE(sequenceAt(at, expected));
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgDownloadOk});
    EXPECT_EQ(host.frame.m_bReqApply, 0);
    EXPECT_EQ(host.frame.m_bDownloading, 0);
}

TEST_F(CompactLink, BrokenRepliesAreSentAgainAndNoWrongValueIsTaken)
{
    const struct
    {
        const char* name;
        SimulatedDrive::Fault fault;
        SimulatedDrive::Clock::duration delay;
    } cases[] = {
        {"bad CRC", SimulatedDrive::Fault::badCrc(), {}},
        {"silence", SimulatedDrive::Fault::silence(), {}},
        {"cut short", SimulatedDrive::Fault::truncated(3), {}},
        {"later than the time-out", {}, std::chrono::milliseconds(500)},
    };
    startOnline(QStringLiteral("V2.02"));
    // A time-out shorter than the late reply takes.
    engine->SetReplyWaitMax(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(waitState(engine->ReadBlock(2).nRegister));
        // The broken reply to the read of block 2: the read goes out again
        // and the chain goes on with every value as the drive holds it.
        const int from = logEnd();
        if (c.fault.kind != SimulatedDrive::FaultKind::None)
            drive->queueFault(c.fault);
        else
            drive->setReplyDelays({c.delay, {}});
        ASSERT_TRUE(waitRequests(from + 3));
        drive->setReplyDelays({});
        const std::vector<QByteArray> r = requests();
        EXPECT_EQ(r[from], r[from + 1]) << "the request goes out again";
        ASSERT_TRUE(waitRequests(from + 3 + engine->ReadBlockCount()));
        for (int k = 0; k < tables().allRows(); ++k)
            ASSERT_EQ(tables().allRaw()[k], expectedRaw(k)) << k;
    }
    EXPECT_TRUE(ui.boxes().isEmpty());
}

} // namespace
