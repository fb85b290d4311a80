// Each request sequence against the simulated drive, frame by frame: what
// goes out after the poll reply that starts it, which box it shows, and the
// return to polling from block 0.
#include "tests/engine/LinkFixture.h"
#include "tests/support/EngineProbe.h"

namespace {

// Each test starts online with one complete poll cycle already read, so the tables hold the
// drive's values. Each test notes logEnd before it posts, so the frames it checks are its own.
class Sequences : public LinkTest
{
protected:
    // Online, with one complete poll cycle behind (the drive's control word
    // is known).
    void SetUp() override
    {
        // The base SetUp loads the catalogue, fills every register with driveValue and opens the
        // port. goOnline and the full cycle must come after it, because they need the open port
        // and the drive's values.
        LinkTest::SetUp();
        goOnline();
        ASSERT_TRUE(waitPollCycles());
    }
    // Index of the first frame f at or after the present end of the log.
    int waitFor(const QByteArray& f, int from)
    {
        // The predicate stores each find result in at, so the last search is what comes back. That
        // is -1 when spinUntil gives up at its wait limit, which is why every caller asserts at >=
        // 0.
        int at = -1;
        spinUntil([&] { return (at = find(f, from)) >= 0; });
        return at;
    }
    // The number of requests logged so far, which is also the index the next frame will take in
    // the log.
    int logEnd() const { return drive->requestCount(); }
};

TEST_F(Sequences, ParameterWriteShowsTheResultAndPollsAgain)
{
    const int from = logEnd();
    // The write is only posted here. The engine starts it after a poll reply, so the write frame
    // can come any number of frames after from.
    engine->PostWriteParam(102, 100, 6000);
    const int at = waitFor(single(102, 6000), from);
    ASSERT_GE(at, 0);
    // This waits for the write and the frame after it, so that sequenceAt sees both without
    // running into the end of the log.
    ASSERT_TRUE(waitRequests(at + 2));
    EXPECT_TRUE(sequenceAt(at, {single(102, 6000), readBlock(0)}));
    // The second byte of a Modbus frame is its function code, and 0x03 is a read of holding
    // registers. So the frame before the write is a poll read.
    EXPECT_EQ(requests()[at - 1][1], 0x03);  // started after a read reply
    ASSERT_EQ(ui.boxes().size(), 1);
    EXPECT_EQ(ui.boxes()[0].text, host.texts.m_strMsgModifyOk);
    EXPECT_EQ(ui.boxes()[0].caption, host.texts.m_strCapInfo);
    EXPECT_EQ(ui.boxes()[0].style, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_TRUE(host.timerStarts.contains(TIMER_PROMPT_KEEPALIVE));
    EXPECT_EQ(host.frame.m_bPromptClosed, 1);
    // The simulated drive itself took the value, not just the engine's log.
    EXPECT_EQ(drive->registerValue(102), 6000);
    // The new value comes back with the next cycle.
    EXPECT_TRUE(spinUntil([&] { return tables().allRaw()[25] == QLatin1String("6000"); }));
    // Once the sequence and the next poll are through, no request is left active in the engine.
    EXPECT_EQ(EngineProbe::Request(*engine), REQ_NONE);
}

TEST_F(Sequences, WriteOfAReapplyParameterSendsTheApplyWord)
{
    const int controlWordRow = engine->IndexOf(DV_CONTROL_WORD);
    // The fixture's SetUp already waited for a full cycle, so the control word row must hold the
    // drive's polled value.
    ASSERT_EQ(tables().allRaw()[controlWordRow], QString::number(driveValue(controlWordRow)));
    // The apply word is the polled word with CW_APPLY added, so the drive's other control bits are
    // sent back as they were read.
    const unsigned polled = static_cast<unsigned>(driveValue(controlWordRow));
    const int from = logEnd();
    engine->PostWriteParam(905, 1, 3);
    const int at = waitFor(single(905, 3), from);
    ASSERT_GE(at, 0);
    // Four frames: the write, the stop word, the apply word and the read of block 0.
    ASSERT_TRUE(waitRequests(at + 4));
    EXPECT_TRUE(sequenceAt(at, {single(905, 3), controlWord(CW_STOP), controlWord(polled | CW_APPLY), readBlock(0)}));
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgModifyOk});
    EXPECT_EQ(host.frame.m_bReqApply, 0);
    EXPECT_EQ(host.frame.m_bPromptClosed, 1);
}

TEST_F(Sequences, RestoreFactoryWritesLoadDefault)
{
    const int from = logEnd();
    engine->PostLoadDefault();
    const int at = waitFor(single(REG_LOAD_DEFAULT, 1), from);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(waitRequests(at + 2));
    EXPECT_TRUE(sequenceAt(at, {single(REG_LOAD_DEFAULT, 1), readBlock(0)}));
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgModifyOk});
}

// Every command goes out as the stop word, then its own word, then polling from block 0. Of these
// cases, only the save shows a box.
TEST_F(Sequences, ControlWordCommands)
{
    const struct
    {
        ControlCommand command;
        unsigned word;
        bool box;
    } cases[] = {
        {CMD_FAULT_RESET, CW_FAULT_RESET, false},
        {CMD_SAVE_PARAMS, CW_SAVE_PARAMS, true},
        {CMD_FORWARD, CW_RUN_FWD, false},
        {CMD_REVERSE, CW_RUN_REV, false},
    };
    for (const auto& c : cases) {
        // Clearing the scripted boxes for each case makes boxTexts show only the box of this case.
        ui.clear();
        const int from = logEnd();
        engine->PostControlWord(c.command);
        const int at = waitFor(controlWord(CW_STOP), from);
        ASSERT_GE(at, 0) << c.word;
        ASSERT_TRUE(waitRequests(at + 3));
        EXPECT_TRUE(sequenceAt(at, {controlWord(CW_STOP), controlWord(c.word), readBlock(0)})) << c.word;
        EXPECT_EQ(boxTexts(), c.box ? QStringList{host.texts.m_strMsgSaveOk} : QStringList()) << c.word;
        const MainFrameState& f = host.frame;
        // Each request flag of the main frame has been cleared once its word went out, so their
        // sum is 0.
        EXPECT_EQ(f.m_bReqFaultReset + f.m_bReqSaveParams + f.m_bReqForward + f.m_bReqReverse + f.m_bReqJog +
                      f.m_bReqStop + f.m_bReqApply,
                  0);
        if (c.command == CMD_FAULT_RESET) {
            // The result comes at the end of the next complete cycle.
            EXPECT_EQ(host.frame.m_bFaultResetPending, 1);
            EXPECT_EQ(host.faultResetResults, 0);
            ASSERT_TRUE(spinUntil([&] { return host.faultResetResults == 1; }));
            // This counts the stop and reset frames, then a whole poll cycle of 34 block reads.
            // For example, with at = 50 the log must reach 86 before the result counts.
            EXPECT_GE(drive->requestCount(), at + 2 + 34);
            EXPECT_EQ(host.frame.m_bFaultResetPending, 0);
        }
    }
}

TEST_F(Sequences, SaveWhileClosingAcknowledgesWithoutABox)
{
    // While closing, a save reports through m_bSaveOnCloseDone instead of a box.
    host.frame.m_bSaveOnClose = 1;
    engine->PostControlWord(CMD_SAVE_PARAMS);
    ASSERT_TRUE(spinUntil([&] { return host.frame.m_bSaveOnCloseDone == 1; }));
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(Sequences, JogRepeatsUntilReleasedThenStops)
{
    const int from = logEnd();
    engine->PostControlWord(CMD_JOG);
    const int at = waitFor(controlWord(CW_STOP), from);
    ASSERT_GE(at, 0);
    // The stop frame plus at least seven jog words must be sent before the release, which matches
    // the check that stop - at - 1 >= 7.
    ASSERT_TRUE(waitRequests(at + 8));
    engine->PostControlWord(CMD_STOP);  // the button is released
    const int stop = waitFor(single(REG_CONTROL_WORD, CW_STOP), at);
    ASSERT_GE(stop, 0);
    ASSERT_TRUE(waitRequests(stop + 2));
    std::vector<QByteArray> expected{controlWord(CW_STOP)};
    // Every frame between the first stop and the release is a jog word. The engine repeats it on
    // its own, and sequenceAt still expects each one in its place.
    for (int i = at + 1; i < stop; ++i)
        expected.push_back(single(REG_CONTROL_WORD, CW_JOG));
    expected.push_back(single(REG_CONTROL_WORD, CW_STOP));
    expected.push_back(readBlock(0));
    EXPECT_GE(stop - at - 1, 7);
    EXPECT_TRUE(sequenceAt(at, expected));
    // After a short wait, no jog word may follow the stop, so the repeat has ended.
    spinFor(100);
    EXPECT_EQ(find(single(REG_CONTROL_WORD, CW_JOG), stop), -1);
    EXPECT_EQ(host.frame.m_bReqJog + host.frame.m_bReqStop, 0);
    EXPECT_TRUE(ui.boxes().isEmpty());

    // A stop while nothing jogs: the stop block, the stop word, polling.
    const int from2 = logEnd();
    // The stop goes out as a single-register write after the stop word, the same frame that ended
    // the jog.
    engine->PostControlWord(CMD_STOP);
    const int at2 = waitFor(controlWord(CW_STOP), from2);
    ASSERT_GE(at2, 0);
    ASSERT_TRUE(waitRequests(at2 + 3));
    EXPECT_TRUE(sequenceAt(at2, {controlWord(CW_STOP), single(REG_CONTROL_WORD, CW_STOP), readBlock(0)}));
}

TEST_F(Sequences, RegisterWritesOfTheTestDialogAndTheControlPanel)
{
    const int from = logEnd();
    engine->PostWriteRegister(401, -1000, 0);
    // Wire address 0x0190, value 0xFC18.
    const int at = waitFor(ModbusFrame::withCrc(QByteArray::fromHex("01060190fc18")), from);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(waitRequests(at + 2));
    EXPECT_TRUE(sequenceAt(at, {single(401, -1000), readBlock(0)}));
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgModifyOk});
    // With a last argument of 0, the box is shown but the prompt keep-alive timer is not left
    // running.
    EXPECT_FALSE(host.timers.IsTimerRunning(TIMER_PROMPT_KEEPALIVE));

    ui.clear();
    const int from2 = logEnd();
    // With a last argument of 1, the same kind of write shows no box.
    engine->PostWriteRegister(401, 2500, 1);
    const int at2 = waitFor(single(401, 2500), from2);
    ASSERT_GE(at2, 0);
    ASSERT_TRUE(waitRequests(at2 + 2));
    EXPECT_TRUE(sequenceAt(at2, {single(401, 2500), readBlock(0)}));
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(Sequences, EnableAndDisable)
{
    const int from = logEnd();
    engine->PostEnable(3, 0);
    const int at = waitFor(single(REG_CONTROL_MODE, CONTROL_MODE_SERIAL), from);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(waitRequests(at + 3));
    EXPECT_TRUE(sequenceAt(at, {single(REG_CONTROL_MODE, CONTROL_MODE_SERIAL),
                                single(REG_REF_SOURCE, REF_SOURCE_SERIAL), readBlock(0)}));
    const int from2 = logEnd();
    engine->PostDisable();
    const int at2 = waitFor(single(REG_CONTROL_MODE, 0), from2);
    ASSERT_GE(at2, 0);
    ASSERT_TRUE(waitRequests(at2 + 3));
    // Disabling writes 0 to the control mode and 3 to the reference source, the reverse order of
    // the enable writes.
    EXPECT_TRUE(sequenceAt(at2, {single(REG_CONTROL_MODE, 0), single(REG_REF_SOURCE, 3), readBlock(0)}));
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(Sequences, DownloadWritesEveryBlockInOrderThenApplies)
{
    // Row k is downloaded as k - 250. From that value, a register shows which row it came from,
    // and negative values are covered too.
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        host.frame.m_strDownloadRaw[k] = QString::number(k - 250);
    const int from = logEnd();
    engine->PostDownload();
    // The values are taken when posted.
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        host.frame.m_strDownloadRaw[k] = QStringLiteral("9");
    std::vector<QByteArray> expected;
    for (int b = 0; b < engine->WriteBlockCount(); ++b) {
        const RegisterBlock& block = engine->WriteBlock(b);
        QList<int> values;
        for (int i = 0; i < block.nCount; ++i)
            values << block.nSeq + i - 250;
        expected.push_back(ModbusFrame::writeMultipleRequest(1, block.nRegister, values));
    }
    const int at = waitFor(expected[0], from);
    ASSERT_GE(at, 0);
    EXPECT_EQ(host.frame.m_bDownloading, 1);
    EXPECT_TRUE(host.timers.IsTimerRunning(TIMER_DOWNLOAD_KEEPALIVE));
    expected.push_back(controlWord(CW_STOP));
    expected.push_back(controlWord(CW_APPLY));
    expected.push_back(readBlock(0));
    ASSERT_TRUE(waitRequests(at + static_cast<int>(expected.size())));
    EXPECT_TRUE(sequenceAt(at, expected));
    EXPECT_EQ(boxTexts(), QStringList{host.texts.m_strMsgDownloadOk});
    EXPECT_EQ(writeBlockIndex(), 1);
    EXPECT_EQ(host.frame.m_bDownloading, 0);
    EXPECT_EQ(host.frame.m_bReqApply, 0);
    // Block 0 starts at row 0, so its first register holds -250, stored as the 16-bit word
    // quint16(-250) = 65286.
    EXPECT_EQ(drive->registerValue(engine->WriteBlock(0).nRegister), quint16(-250));
}

TEST_F(Sequences, RequestsPostedWhileOneRunsWaitTheirTurn)
{
    const int from = logEnd();
    engine->PostWriteRegister(REG_SET_FREQ, 100, 1);
    // Only once the first write is scheduled does the second one go into the queue instead of
    // joining the first.
    ASSERT_TRUE(waitState(SEQ_WRITE_REGISTER));
    engine->PostWriteRegister(REG_SET_FREQ, 200, 1);
    const int at = waitFor(single(REG_SET_FREQ, 200), from);
    ASSERT_GE(at, 0);
    ASSERT_TRUE(waitRequests(at + 2));
    // The second write appears two frames before at, so at - 2 is where the first write stands.
    EXPECT_TRUE(sequenceAt(at - 2, {single(REG_SET_FREQ, 100), readBlock(0), single(REG_SET_FREQ, 200), readBlock(0)}));

    // Waiting steps of the same kind take the latest value.
    const int from2 = logEnd();
    engine->PostWriteRegister(REG_SET_FREQ, 300, 1);
    ASSERT_TRUE(waitState(SEQ_WRITE_REGISTER));
    engine->PostWriteRegister(REG_SET_FREQ, 400, 1);
    // Both posts wait while the 300 write runs. Only the latest value, 500, goes out after the
    // read.
    engine->PostWriteRegister(REG_SET_FREQ, 500, 1);
    const int at2 = waitFor(single(REG_SET_FREQ, 500), from2);
    ASSERT_GE(at2, 0);
    EXPECT_TRUE(sequenceAt(at2 - 2, {single(REG_SET_FREQ, 300), readBlock(0), single(REG_SET_FREQ, 500)}));
}

TEST_F(Sequences, StopGoesFirstAndCancelsWaitingRunCommands)
{
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        host.frame.m_strDownloadRaw[k] = QStringLiteral("1");
    const int from = logEnd();
    engine->PostDownload();
    ASSERT_TRUE(waitState(SEQ_DOWNLOAD_BLOCK));
    engine->PostWriteRegister(REG_SET_FREQ, 1234, 1);
    engine->PostControlWord(CMD_FORWARD);
    engine->PostCoastStop();
    // Two requests wait: the write and the coast stop. The forward command is not among them.
    EXPECT_EQ(engine->WaitingRequestCount(), 2);
    const int at = waitFor(single(REG_SET_FREQ, 1234), from);
    ASSERT_GE(at, 0);
    // The download finishes with its stop and apply words. Then the coast stop goes ahead of the
    // write posted before it, and each is followed by a read of block 0.
    EXPECT_TRUE(sequenceAt(at - 5, {controlWord(CW_STOP), controlWord(CW_APPLY), readBlock(0),
                                    single(REG_CONTROL_WORD, CW_COAST), readBlock(0), single(REG_SET_FREQ, 1234)}));
    spinFor(150);
    EXPECT_EQ(find(controlWord(CW_RUN_FWD), from), -1);
}

TEST_F(Sequences, MonitorChannelsAreReadAfterEveryTwoPollBlocks)
{
    const int channels[4] = {102, 401, 511, 1307};
    for (int i = 0; i < 4; ++i)
        engine->SetMonitorChannel(i, RegisterToIndex(tables(), channels[i]), channels[i]);
    // Wait for a cycle start, then record.
    const int start = waitFor(readBlock(0), logEnd());
    ASSERT_GE(start, 0);
    engine->StartMonitor();
    // Worked: 1 + 34 block reads + 17 series of 4 channel reads + 6 = 109 frames from the cycle
    // start. That is enough to reach the next block 0 the search below needs.
    ASSERT_TRUE(waitRequests(start + 1 + 34 + 17 * 4 + 6));
    const std::vector<QByteArray> r = requests();
    // From the next block 0 on: two blocks, four channels, ...
    const int cycle = find(readBlock(0), start + 1);
    ASSERT_GE(cycle, 0);
    std::vector<QByteArray> expected;
    for (int b = 0; b < 34; b += 2) {
        expected.push_back(readBlock(b));
        expected.push_back(readBlock(b + 1));
        for (int c : channels)
            expected.push_back(ModbusFrame::readRequest(1, c, 1));
    }
    ASSERT_TRUE(waitRequests(cycle + static_cast<int>(expected.size())));
    EXPECT_TRUE(sequenceAt(cycle, expected));

    // Closing the page in the middle of a series finishes the series.
    ASSERT_TRUE(waitState(SEQ_MONITOR_CH2));
    const int mid = logEnd();
    engine->EndMonitor();
    // nextOnce counts each frame the link sent again only once, so a resent channel read cannot
    // shift the five frames checked.
    const std::vector<QByteArray> after = nextOnce(mid, 5);
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0], ModbusFrame::readRequest(1, channels[1], 1));
    EXPECT_EQ(after[1], ModbusFrame::readRequest(1, channels[2], 1));
    EXPECT_EQ(after[2], ModbusFrame::readRequest(1, channels[3], 1));
    // After the series finishes, polling goes on with reads, and the series does not start again
    // at channel 0.
    EXPECT_EQ(after[3][1], 0x03);
    EXPECT_EQ(after[4][1], 0x03);
    EXPECT_NE(after[4], ModbusFrame::readRequest(1, channels[0], 1));

    // A stop is honoured at the end of the cycle.
    engine->StartMonitor();
    engine->StopMonitorAfterCycle();
    // The flag clears only at the end of a cycle, and after that no stop stays pending.
    ASSERT_TRUE(spinUntil([&] { return !engine->IsMonitorOn(); }));
    EXPECT_FALSE(engine->IsMonitorStopping());
    EXPECT_TRUE(ui.boxes().isEmpty());
}

// A slow drive, and the first channel switched between P05.09 and P05.10
// while its read is on the line: each reply goes to the row of the register
// that was read.
TEST_F(Sequences, AChannelSwitchedWhileItsReadIsOnTheLineKeepsEachValueInItsRow)
{
    const int rows[2] = {RegisterToIndex(tables(), 509), RegisterToIndex(tables(), 510)};
    // The two rows must differ in their drive values, or a reply written into the wrong row would
    // go unseen.
    ASSERT_NE(driveValue(rows[0]), driveValue(rows[1]));
    const int others[3] = {401, 511, 1307};
    for (int i = 1; i < 4; ++i)
        engine->SetMonitorChannel(i, RegisterToIndex(tables(), others[i - 1]), others[i - 1]);
    engine->SetMonitorChannel(0, rows[0], 509);
    // A 60 ms reply delay keeps each channel read on the line long enough for the switch to happen
    // before its reply.
    drive->setReplyDelay(std::chrono::milliseconds(60));
    engine->StartMonitor();
    auto wrongRow = [&]() -> int {
        for (int k : rows)
            if (tables().allRaw()[k] != expectedRaw(k))
                return k;
        return -1;
    };
    int wrong = -1;
    // Four switches alternate channel 0 between the two registers. The loop stops at the first
    // wrong row.
    for (int n = 0; n < 4 && wrong < 0; ++n) {
        // The read of channel 1 goes on the line, then the channel switches.
        ASSERT_TRUE(waitState(SEQ_MONITOR_CH1));
        const int on = logEnd();
        // This waits until the channel 1 read has actually been sent before switching.
        ASSERT_TRUE(waitRequests(on + 1));
        const int next = rows[(n + 1) % 2];
        engine->SetMonitorChannel(0, next, next == rows[0] ? 509 : 510);
        // The reply to that read has been handled once the engine moves on to channel 2, or a row
        // is already wrong.
        spinUntil([&] { return (wrong = wrongRow()) >= 0 || seqState() == SEQ_MONITOR_CH2; });
    }
    EXPECT_EQ(wrong, -1) << "row " << wrong << " holds " << qPrintable(tables().allRaw()[wrong]);
    // More frames pass and the rows are checked again, so a late misplaced reply is caught too.
    ASSERT_TRUE(waitRequests(logEnd() + 8));
    EXPECT_EQ(wrongRow(), -1);
    // The reply delays are cleared so the delay does not outlast the test.
    drive->setReplyDelays({});
}

TEST_F(Sequences, PasswordDialogComesOncePerConnect)
{
    // The drive's user code is not 0: the dialog came once in the first cycle.
    ASSERT_NE(driveValue(RegisterToIndex(tables(), 1006)), 0);
    EXPECT_EQ(host.passwordDialogs, 1);
    EXPECT_EQ(host.frame.m_bPasswordAsked, 1);
    // Forty more frames, well over one cycle of 34 blocks, pass without a second dialog.
    ASSERT_TRUE(waitRequests(logEnd() + 40));
    EXPECT_EQ(host.passwordDialogs, 1);

    // A drive without a user code never asks, also after a new connect.
    drive->setRegister(1006, 0);
    // Row 5 of group 10 is where the test reads register 1006's value. It is polled back as 0
    // here.
    ASSERT_TRUE(spinUntil([&] { return tables().raw(10)[5] == QLatin1String("0"); }));
    // With the flag cleared, a nonzero code would ask again, so the count staying at 1 shows a
    // code of 0 never asks.
    host.frame.m_bPasswordAsked = 0;
    ASSERT_TRUE(waitRequests(logEnd() + 40));
    EXPECT_EQ(host.passwordDialogs, 1);

    drive->setRegister(1006, 1234);
    // With the flag still cleared and the code nonzero again, the next cycle asks once more.
    ASSERT_TRUE(spinUntil([&] { return host.passwordDialogs == 2; }));
    EXPECT_EQ(tables().raw(10)[5], QStringLiteral("1234"));
}

} // namespace
