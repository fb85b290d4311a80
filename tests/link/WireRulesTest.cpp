// The wire layer's rules, each against the line fault it answers, in a time
// of the test's own: the test plays the line and the drive, to the
// millisecond. The rules are listed in docs/WIRE_LINK.md.
#include "tests/link/WireRulesFixture.h"

namespace {

// A port that hands bytes on at once (a drive's own USB port, a network
// gateway, a simulator on a virtual port pair) brings the reply sooner
// than its wire time at the set baud rate: it answers its send all the same.
TEST_F(WireRules, AReplyAnswersItsSendHoweverSoonItCame)
{
    for (const char* settings : {"9600,N,8,1", "115200,N,8,1"}) {
        SCOPED_TRACE(settings);
        open(settings);
        line = drive(0);
        const QByteArray read = ModbusFrame::readRequest(1, 7710, 1);
        const QByteArray write = ModbusFrame::writeSingleRequest(1, 102, 5000);
        const QByteArray block = ModbusFrame::writeMultipleRequest(1, 327, {8, 1});
        for (const QByteArray& f : {read, write, block}) {
            ASSERT_TRUE(send(f));
            runMs(2000);
        }
        EXPECT_EQ(replies, (QList<QByteArray>{replyTo(read), replyTo(write), replyTo(block)}));
        EXPECT_EQ(sent.size(), 3u) << "a request went out again";
        EXPECT_EQ(gaveUp, 0);
    }
}

// The wait for an answer follows the drive: a second until a reply has
// been measured, then the floor for a prompt drive. The answer to the
// resend comes within the drive's usual time of it, long after the first
// send had that time: it is the resend's, no reply to the first send can
// come after it, and the next request goes once the line is quiet. A lost
// reply costs a quarter of a second at most. The link never gives up.
TEST_F(WireRules, ALostReplyToAPromptDriveCostsAQuarterOfASecond)
{
    line = [](int send, const QByteArray& f) {
        if (send == 0 || send == 30)
            return std::vector<Back>{};  // lost
        return std::vector<Back>{{2 * MS, replyTo(f)}};
    };
    chainReads(registersFrom(100, 40));
    runMs(10000);
    ASSERT_EQ(replies.size(), 40);
    EXPECT_EQ(gaveUp, 0);
    // The first read, nothing measured yet: a second.
    const qint64 first = sent[1].first - sent[0].first;
    EXPECT_GE(first, WireLink::REPLY_WAIT_MAX_MS * MS);
    EXPECT_LT(first, (WireLink::REPLY_WAIT_MAX_MS + 50) * MS);
    // After 28 prompt replies: the floor.
    const qint64 later = sent[31].first - sent[30].first;
    EXPECT_GE(later, WireLink::REPLY_WAIT_MIN_MS * MS);
    EXPECT_LT(later, (WireLink::REPLY_WAIT_MIN_MS + 50) * MS);
    // The next read as soon as the line is quiet after the resend's answer.
    const qint64 answered = answeredAtUs[29];
    EXPECT_GE(sent[32].first, answered + WireLink::SEND_DELAY_MS * MS);
    EXPECT_LE(sent[32].first, answered + (WireLink::SEND_DELAY_MS + 1) * MS);
    EXPECT_LE(sent[32].first - sent[30].first, 250 * MS);
}

// Reads answered in a few milliseconds and writes in a few hundred: the
// two are timed apart, so a slow write never sends a read again later and
// a prompt read never makes a write go out twice.
TEST_F(WireRules, ReadsAndWritesAreTimedApart)
{
    line = [](int, const QByteArray& f) {
        return std::vector<Back>{{(f[1] == 0x03 ? 2 : 300) * MS, replyTo(f)}};
    };
    int reg = 0;
    next = [&] {
        ++reg;
        if (reg > 30)
            return;
        send(reg % 3 == 0 ? ModbusFrame::writeSingleRequest(1, reg, reg) : ModbusFrame::readRequest(1, reg, 1));
    };
    next();
    runMs(20000);
    EXPECT_EQ(replies.size(), 30);
    EXPECT_EQ(sent.size(), 30u) << "a request went out again";
    EXPECT_EQ(wire->ReadTimer().TimeoutMs(), WireLink::REPLY_WAIT_MIN_MS);
    EXPECT_GE(wire->WriteTimer().TimeoutMs(), 800);
}

// Two-wire adapters hand back every frame they send, not always cleanly:
// the echo is judged on every frame, found after stray bytes or missing
// its first byte, and never taken for a reply. A write the drive refused
// is reported refused; a write it never got is never reported done; reads
// are answered as on a clean line.
TEST_F(WireRules, AnEchoNeverConfirmsAWriteTheDriveRefusedOrNeverGot)
{
    enum class Drive { Refuses, NeverGetsWrites, Answers };
    struct Echo
    {
        const char* name;
        // The bytes that come back as frame `send` goes out.
        std::function<QByteArray(int send, const QByteArray& frame)> echo;
    };
    const Echo echoes[] = {
        {"every echo after a 00", [](int, const QByteArray& f) { return QByteArray(1, '\0') + f; }},
        {"the first frame not echoed", [](int s, const QByteArray& f) { return s == 0 ? QByteArray() : f; }},
        {"the first echo missing its first byte", [](int s, const QByteArray& f) { return s == 0 ? f.mid(1) : f; }},
        {"ff before every third echo",
         [](int s, const QByteArray& f) { return s % 3 == 1 ? QByteArray(1, '\xff') + f : f; }},
        {"every echo cut short after four bytes", [](int, const QByteArray& f) { return f.left(4); }},
    };
    for (const Drive kind : {Drive::Refuses, Drive::NeverGetsWrites, Drive::Answers}) {
        for (const Echo& e : echoes) {
            SCOPED_TRACE(testing::Message() << e.name << ", drive " << int(kind));
            open("115200,N,8,1");
            line = [&](int s, const QByteArray& f) {
                std::vector<Back> back;
                const QByteArray echo = e.echo(s, f);
                if (!echo.isEmpty())
                    back.push_back({0, echo});
                const bool write = f[1] != 0x03;
                if (!write || kind == Drive::Answers)
                    back.push_back({3 * MS, replyTo(f)});
                else if (kind == Drive::Refuses)
                    back.push_back({3 * MS, ModbusFrame::exceptionReply(1, f[1], 3)});
                return back;
            };
            // The identification, then seven single writes, each after a read,
            // and a last read.
            int step = 0;
            next = [&] {
                ++step;
                if (step > 15)
                    return;
                send(step % 2 == 1 ? ModbusFrame::readRequest(1, 7710 + step, 1)
                                   : ModbusFrame::writeSingleRequest(1, 200 + step, 1000 + step));
            };
            send(ModbusFrame::readRequest(1, 7710, 1));
            runMs(60000);
            int readsTaken = 0;
            int writesTaken = 0;
            for (const QByteArray& r : replies)
                (r[1] == 0x03 ? readsTaken : writesTaken)++;
            EXPECT_EQ(readsTaken, 9);
            switch (kind) {
            case Drive::Refuses:
                EXPECT_EQ(writesTaken, 0);
                EXPECT_EQ(exceptions.size(), 7);
                EXPECT_EQ(gaveUp, 0);
                break;
            case Drive::NeverGetsWrites:
                EXPECT_EQ(writesTaken, 0);
                EXPECT_EQ(gaveUp, 7);
                for (int w = 2; w <= 14; w += 2)
                    EXPECT_LE(sendsOf(ModbusFrame::writeSingleRequest(1, 200 + w, 1000 + w)),
                              WireLink::REPLY_ATTEMPTS);
                break;
            case Drive::Answers:
                EXPECT_EQ(writesTaken, 7);
                EXPECT_EQ(gaveUp, 0);
                break;
            }
            EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Echoes);
        }
    }
}

// On a line that echoes, another node's frame comes just as a single write
// goes out, and the adapter holds our echo back behind it; the drive never
// gets the write. The bytes before our echo are no reply: the write is not
// sent again at once, and the echoes of two sends in one stretch never
// confirm it.
TEST_F(WireRules, AWritesEchoHeldBehindAnotherNodesFrameNeverConfirmsIt)
{
    const QByteArray otherNode = ModbusFrame::readRequest(0x4f, 0x0a14, 5) + QByteArray(7, '\x5a');
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 312, 1);
    line = [&](int, const QByteArray& f) {
        const QByteArray echo = QByteArray(1, '\0') + f;
        if (f == write)
            return std::vector<Back>{{1 * MS, otherNode}, {45 * MS, echo}};
        return std::vector<Back>{{0, echo}, {3 * MS, replyTo(f)}};
    };
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
    send(write);
    runMs(5000);
    EXPECT_TRUE(replies.isEmpty()) << "an echo confirmed the write";
    EXPECT_EQ(gaveUp, 1);
    ASSERT_GE(sent.size(), 5u);
    EXPECT_GE(sent[4].first - sent[3].first, 150 * MS) << "sent again on another node's frame";
}

// An echoing line through an adapter that hands bytes on once it holds 14
// or 40 ms after the first byte it holds: our echo and the drive's reply go
// on at once, but a reply alone waits, and goes on with our next frame's
// echo if that comes first. Another node's frame behind one echo sends that
// read out again at once; its first reply then comes just before the echo
// of the second send. A reply before our echo answers an earlier send:
// every value lands in its own reply.
TEST_F(WireRules, AReplyBeforeOurEchoAnswersAnEarlierSend)
{
    open("19200,N,8,1");
    const QByteArray otherNode = ModbusFrame::readReply(0x54, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    const QByteArray spoiled = ModbusFrame::readRequest(1, 103, 1);
    constexpr qint64 HOLD_US = 40 * MS;
    QByteArray held;
    quint64 heldGeneration = 0;
    // The adapter takes bytes at atUs: handed on with what it holds once
    // that makes 14, else kept for a while.
    auto adapterTakes = [&](qint64 atUs, const QByteArray& bytes) {
        const bool first = held.isEmpty();
        held += bytes;
        if (held.size() >= 14) {
            ++heldGeneration;
            feedAt(atUs, held);
            held.clear();
            return;
        }
        if (!first)
            return;
        const quint64 generation = ++heldGeneration;
        time.schedule(atUs + HOLD_US, [&, generation] {
            if (generation == heldGeneration && !held.isEmpty()) {
                feedAt(time.NowUs(), held);
                held.clear();
            }
        });
    };
    bool otherSent = false;
    line = [&](int, const QByteArray& f) {
        const qint64 now = time.NowUs();
        adapterTakes(now, f);
        if (f == spoiled && !otherSent) {
            otherSent = true;
            adapterTakes(now + 1 * MS, otherNode);
        }
        time.schedule(now + 3 * MS, [&, f] { adapterTakes(time.NowUs(), replyTo(f)); });
        return std::vector<Back>{};
    };
    const std::vector<int> registers = registersFrom(100, 10);
    chainReads(registers);
    runMs(5000);
    EXPECT_EQ(valuesTaken(), valuesOf(registers));
    EXPECT_EQ(gaveUp, 0);
    EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Echoes);
}

// On a line that does not echo, another node's frame that happens to hold
// the first bytes of our write (node, function, high address byte) comes
// just before the write's reply: it shows no echo, and the reads after it
// are each taken at once.
TEST_F(WireRules, AnotherFrameHoldingOurFramesStartShowsNoEcho)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 0x0070 + 1, 19);
    const QByteArray otherNode = QByteArray::fromHex("4a03") + write.left(3) + QByteArray::fromHex("07ea4e");
    line = [&](int, const QByteArray& f) {
        if (f == write)
            return std::vector<Back>{{2 * MS, otherNode}, {4 * MS, replyTo(f)}};
        return std::vector<Back>{{3 * MS, replyTo(f)}};
    };
    chainReads({100, 101});
    runMs(300);
    send(write);
    runMs(300);
    ASSERT_EQ(replies.size(), 3);
    chainReads({102, 103, 104, 105, 106});
    runMs(2000);
    EXPECT_EQ(replies.size(), 8);
    EXPECT_EQ(sent.size(), 8u) << "a request went out again";
    EXPECT_NE(wire->LineEcho(), WireLink::Echo::Echoes);
}

// On an echoing line a drive slow with a long read queues its first two
// sends; the third goes out as the drive answers the first, the two garble
// each other (the drive reads nothing of the third, and its echo is lost).
// The answer to the second send, sound, comes after no echo of ours: it
// answers the read (the same question), and the link keeps it.
TEST_F(WireRules, AnAnswerToAnEarlierSendAfterAGarbledEchoAnswersTheRead)
{
    open("19200,N,8,1");
    const QByteArray longRead = ModbusFrame::readRequest(1, 1, 24);
    line = [&](int, const QByteArray& f) { return std::vector<Back>{{0, f}, {3 * MS, replyTo(f)}}; };
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
    line = [&](int send, const QByteArray& f) {
        const int n = sendsOf(longRead);
        if (f != longRead)
            return std::vector<Back>{{0, f}, {3 * MS, replyTo(f)}};
        if (n == 1)
            return std::vector<Back>{{0, f}, {300 * MS, withBadCrc(replyTo(f))}};
        if (n == 2)
            return std::vector<Back>{{0, f}, {600 * MS, replyTo(f)}};
        // Our frame and the drive's reply to the first send at once.
        QByteArray garbled;
        for (int k = 0; k < f.size(); ++k)
            garbled += f.mid(k, 1) + char(0x5A ^ k);
        (void)send;
        return std::vector<Back>{{0, garbled}};
    };
    send(longRead);
    runMs(3000);
    EXPECT_EQ(gaveUp, 0);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies[0], replyTo(longRead));
}

// A line whose echo stops (the adapter's echo switched off, or plugged in
// again behind the same port) while the drive answers on. The first
// answer with no copy of our frame before it, once our echo was due, shows
// the echo stopped: the line is clean from that send on and the answer is
// taken. No read goes out again, and a single write's reply after that is
// taken for its reply, not its echo: each write goes out once and is
// confirmed. An echo that starts again is found again.
TEST_F(WireRules, AnEchoThatStopsIsSeenAtTheFirstAnswerWithoutIt)
{
    for (const char* settings : {"9600,N,8,1", "115200,N,8,1"}) {
        SCOPED_TRACE(settings);
        open(settings);
        bool echoes = true;
        line = [&](int, const QByteArray& f) {
            std::vector<Back> back;
            if (echoes)
                back.push_back({0, f});
            back.push_back({3 * MS, replyTo(f)});
            return back;
        };
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes));
        echoes = false;
        const size_t before = sent.size();
        QList<QByteArray> asked;
        for (int i = 0; i < 6; ++i)
            asked << (i % 2 ? ModbusFrame::writeSingleRequest(1, 300 + i, 7 * i) : ModbusFrame::readRequest(1, 200 + i, 1));
        int at = 0;
        next = [&] {
            if (at < asked.size())
                send(asked[at++]);
        };
        next();
        runMs(3000);
        EXPECT_EQ(replies.size(), asked.size());
        for (int i = 0; i < qMin(replies.size(), asked.size()); ++i)
            EXPECT_EQ(replies[i], replyTo(asked[i])) << "request " << i;
        EXPECT_EQ(sent.size() - before, size_t(asked.size())) << "a request went out again";
        EXPECT_EQ(gaveUp, 0);
        EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
        // The first answer waited for its echo's due time, no more.
        EXPECT_LT(answeredAtUs[0] - sent[before].first, 60 * MS);

        echoes = true;
        replies.clear();
        chainReads({250, 251});
        runMs(500);
        EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(250), valueOf(251)}));
        EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Echoes);
    }
}

// On a line that does not echo, a block write's reply (the start of its
// frame with a CRC of its own) and a single write's (its frame) never make
// the line look echoing: each write is answered once.
TEST_F(WireRules, AWritesReplyIsNoEcho)
{
    line = drive(3 * MS);
    const QByteArray read = ModbusFrame::readRequest(1, 101, 2);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 327, {64, 1});
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 327, 64);
    for (const QByteArray& f : {read, block, write, write, block, write}) {
        ASSERT_TRUE(send(f));
        runMs(1500);
    }
    EXPECT_EQ(replies.size(), 6);
    EXPECT_EQ(sent.size(), 6u) << "a write went out again";
    EXPECT_EQ(wire->LineEcho(), WireLink::Echo::Clean);
}

// A read of one register at address 0x02DF from node 0xC9: the first seven
// bytes of its frame make a sound reply (value 0xDF00). Coming back as our
// echo they are never taken for the reply: at the start of what came (also
// whole at once on a line the frames before showed clean: the line decides
// once it is quiet), behind
// another node's frame with the echo's last byte held up by the adapter, or
// whole behind another node's frame when the drive never got the read (it
// goes out again). Where the drive's reply is those very bytes, on a line
// that does not echo or after our whole echo, they are the reply.
TEST_F(WireRules, TheStartOfOurFrameThatLooksLikeAReplyIsOnlyTakenWhereTheLineDoesNotEcho)
{
    struct Kind
    {
        const char* name;
        bool echoes;            // our echo alone at the start of what came
        bool behindOtherNode;   // our echo behind another node's frame
        bool heldUp;            // ... its last byte a while later
        bool firstReadLost;     // the drive never gets the read's first send
        bool replyIsTheseBytes; // the drive's reply is the frame's first seven bytes
        bool onlyThisEchoed = false;  // ... on a line the frames before showed clean
    };
    const Kind kinds[] = {
        {"echoes", true, false, false, false, false},
        {"echoes this frame alone, on a line judged clean, whole at once", true, false, false, false, false, true},
        {"echo behind another node's frame, held up", false, true, true, false, false},
        {"whole echo behind another node's frame, read lost", false, true, false, true, false},
        {"no echo, the reply those bytes", false, false, false, false, true},
        {"echoes, then the reply those bytes", true, false, false, false, true},
    };
    wire->SetNodeAddress(0xC9);
    const QByteArray read = ModbusFrame::readRequest(0xC9, 0x02DF + 1, 1);
    ASSERT_EQ(read.left(7), ModbusFrame::readReply(0xC9, {0xDF00}));
    const QByteArray other = ModbusFrame::readRequest(0xC9, 100, 1);
    const QByteArray otherNode = ModbusFrame::readRequest(0xA5, 0x065D, 1);
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        open("9600,N,8,1");
        wire->SetNodeAddress(0xC9);
        line = [&](int send, const QByteArray& f) {
            std::vector<Back> back;
            if (kind.echoes && (f == read || !kind.onlyThisEchoed))
                back.push_back({0, f});
            if (kind.behindOtherNode && kind.heldUp) {
                back.push_back({0, otherNode + QByteArray(1, '\0') + f.left(f.size() - 1)});
                back.push_back({12 * MS, f.right(1)});
            } else if (kind.behindOtherNode) {
                const QByteArray both = otherNode + f;
                back.push_back({0, both.left(14)});
                back.push_back({1 * MS, both.mid(14)});
            }
            if (kind.firstReadLost && f == read && send == 1)
                return back;
            back.push_back({15 * MS, f == read ? ModbusFrame::readReply(0xC9, {0x1234}) : replyTo(f)});
            if (kind.replyIsTheseBytes && f == read)
                back.back().bytes = read.left(7);
            return back;
        };
        for (const QByteArray& f : {other, read, other}) {
            ASSERT_TRUE(send(f));
            runMs(1500);
        }
        ASSERT_EQ(replies.size(), 3);
        EXPECT_EQ(ModbusFrame::replyWords(replies[1]).value(0), kind.replyIsTheseBytes ? 0xDF00 : 0x1234);
        EXPECT_EQ(sent.size(), kind.firstReadLost ? 4u : 3u);
        EXPECT_EQ(gaveUp, 0);
    }
}

// Bytes shorter than a reply (another node's short frame, noise, our own
// echo) before a drive that answers in 50 ms answer nothing: the read never
// goes out again, and each reply is its own request's.
TEST_F(WireRules, BytesShorterThanAReplyCostNoResend)
{
    const struct
    {
        const char* name;
        std::function<QByteArray(const QByteArray& frame)> before;
    } cases[] = {
        {"another node's refusal", [](const QByteArray&) { return ModbusFrame::exceptionReply(2, 0x03, 2); }},
        {"noise one byte short of the reply", [](const QByteArray&) { return QByteArray::fromHex("55aa55aa55aa"); }},
        {"our echo", [](const QByteArray& f) { return f; }},
        {"our echo behind a stray byte", [](const QByteArray& f) { return QByteArray(1, '\xff') + f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        line = [&](int, const QByteArray& f) {
            return std::vector<Back>{{1 * MS, c.before(f)}, {50 * MS, replyTo(f)}};
        };
        chainReads({11, 12, 13, 14, 15, 16, 17, 18});
        runMs(5000);
        EXPECT_EQ(sent.size(), 8u);
        EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(11), valueOf(12), valueOf(13), valueOf(14), valueOf(15),
                                                   valueOf(16), valueOf(17), valueOf(18)}));
    }
}

// A reply spoiled on its way: the request goes out again once the line has
// been quiet for the quiet delay, whatever byte was spoiled, not after its
// time-out. Our node's reply with a wrong CRC, or with its node, function
// or byte count spoiled (the CRC right for ours), answers its send: once
// the resend is answered, the next request goes at once. Another node's
// whole frame in its place is no reply of ours: the send waits on for its
// time-out.
TEST_F(WireRules, ASpoiledReplyIsReadAgainAtOnceAndCostsNoMore)
{
    const auto spoil = [](int at) {
        return [at](QByteArray r) {
            r[at] = static_cast<char>(r[at] ^ 0x5A);
            return r;
        };
    };
    const struct
    {
        const char* name;
        std::function<QByteArray(QByteArray reply)> spoiled;
        bool surelyOurs;  // the send counts as answered, spoiled
    } cases[] = {
        {"a wrong CRC", [](QByteArray r) { return withBadCrc(r); }, true},
        {"its first byte", spoil(0), true},
        {"its function byte", spoil(1), true},
        {"its byte count", spoil(2), true},
        {"another node's frame instead", [](QByteArray r) { return ModbusFrame::readReply(9, {0x1111}); }, false},
    };
    for (const char* settings : {"9600,E,8,1", "115200,N,8,1"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << settings << ", " << c.name);
            open(settings);
            // A prompt drive; every third reply comes spoiled.
            line = [&](int send, const QByteArray& f) {
                const QByteArray r = replyTo(f);
                return std::vector<Back>{{3 * MS, send % 3 == 2 ? c.spoiled(r) : r}};
            };
            const std::vector<int> regs = registersFrom(100, 30);
            chainReads(regs);
            runMs(20000);
            EXPECT_EQ(valuesTaken(), valuesOf(regs));
            EXPECT_EQ(gaveUp, 0);
            ASSERT_EQ(sent.size(), 44u);  // every second request from the third on went out twice
            for (size_t i = 2; i + 2 < sent.size(); i += 3) {
                SCOPED_TRACE(testing::Message() << "send " << i);
                ASSERT_EQ(sent[i + 1].second, sent[i].second);
                const qint64 resentUs = sent[i + 1].first - sent[i].first;
                const qint64 next = sent[i + 2].first - sent[i + 1].first;
                if (c.surelyOurs) {
                    // Out again once the spoiled bytes were followed by the quiet line.
                    EXPECT_LT(resentUs, (3 + 2 * WireLink::SEND_DELAY_MS) * MS);
                    EXPECT_LT(next, (3 + WireLink::SEND_DELAY_MS + 2) * MS);
                } else {
                    // Out again at the time-out; the answer to it in the
                    // drive's usual time ends the frame but for a short
                    // hold.
                    EXPECT_GE(resentUs, WireLink::REPLY_WAIT_MIN_MS * MS);
                    EXPECT_LT(next, (3 + WireLink::SEND_DELAY_MS + 2 + 50) * MS);
                }
            }
        }
    }
}

// Bytes of the reply's length that begin like another node's frame (no
// whole frame: they may be our reply spoiled), then the quiet line: the
// read goes out again; the drive, slow and answering every send, answers both,
// and the reply to the other send is never taken by the next read, whether
// the drive answers each send in its time or one after the other.
TEST_F(WireRules, AResendAfterAnotherNodesFrameIsSafe)
{
    for (const bool queues : {false, true}) {
        SCOPED_TRACE(queues ? "a drive that answers one request after the other" : "a drive answering each send");
        open("115200,N,8,1");
        const Line slow = queues ? busyDrive([](qint64, const QByteArray&) { return 300; }, true) : drive(300 * MS);
        line = [&, slow](int send, const QByteArray& f) {
            std::vector<Back> back = slow(send, f);
            if (send % 4 == 1)
                back.push_back({150 * MS, withBadCrc(ModbusFrame::readReply(0x48, {0x445A}))});
            return back;
        };
        chainReads(registersFrom(1, 10));
        runMs(20000);
        EXPECT_EQ(valuesTaken(), valuesOf(registersFrom(1, 10)));
        EXPECT_GT(sent.size(), 10u) << "another node's frame sent no read again";
        EXPECT_EQ(gaveUp, 0);
    }
}

// Another node's sound frame whose first bytes, of our reply's length, pass
// for our reply with its header spoiled (its CRC right by chance, once our
// node, function and byte count are put in): a whole frame of its own is
// another node's, and the read waits for the drive's reply. Sent again at
// once, its first send's reply would come within the drive's usual time of
// the second and be taken for it, and the second's reply by the next read.
TEST_F(WireRules, AnotherNodesSoundFrameIsNoSpoiledReplyThoughItsStartPassesForOne)
{
    const QByteArray otherNode = QByteArray::fromHex("4803300000b844e1");
    ASSERT_EQ(FrameCodec::Read(reinterpret_cast<const BYTE*>(otherNode.constData()), 7,
                               FrameCodec::ShapeOf(ModbusFrame::readRequest(1, 1, 1))),
              FrameCodec::Reading::Spoiled);
    line = [&](int send, const QByteArray& f) {
        std::vector<Back> back{{150 * MS, replyTo(f)}};
        if (send % 3 == 1)
            back.push_back({90 * MS, otherNode});
        return back;
    };
    chainReads(registersFrom(1, 10));
    runMs(5000);
    EXPECT_EQ(valuesTaken(), valuesOf(registersFrom(1, 10)));
    EXPECT_EQ(sent.size(), 10u) << "a read went out again on another node's frame";
    EXPECT_EQ(gaveUp, 0);
}

// Our echo behind another node's short frame, from a drive slow to answer:
// the echo of a block write and of a read whose frame begins like its reply
// (one register at 0x0200: byte count 2) is no spoiled reply; each request
// goes out once and is answered.
TEST_F(WireRules, OurEchoBehindAnotherNodesFrameIsNoSpoiledReply)
{
    const QByteArray otherNode = ModbusFrame::exceptionReply(0x48, 0x03, 2);
    const QByteArray read = ModbusFrame::readRequest(1, 0x0200 + 1, 1);
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 0x0190 + 1, {0x6877, 0x20C5, 0x6FC0, 0xD1B4});
    ASSERT_EQ(read[2], 2);
    line = [&](int, const QByteArray& f) {
        return std::vector<Back>{{0, otherNode + f}, {300 * MS, replyTo(f)}};
    };
    const QList<QByteArray> requests{read, block, read, block, block, read};
    for (const QByteArray& f : requests) {
        ASSERT_TRUE(send(f));
        runMs(2500);
    }
    EXPECT_EQ(sent.size(), 6u) << "a request went out again";
    EXPECT_EQ(replies.size(), 6);
    EXPECT_EQ(gaveUp, 0);
    EXPECT_EQ(ModbusFrame::replyWords(replies.value(0)).value(0), valueOf(0x0200 + 1));
}

// A request that went out twice, and one reply came: the reply to its other
// send is dropped, never taken by the next request; the frame waits for it
// about as long as the drive takes, not a second.
TEST_F(WireRules, AReplyToTheOtherSendIsNeverTakenByTheNextRequest)
{
    const struct
    {
        const char* name;
        std::function<QByteArray(const QByteArray& reply)> first;
    } cases[] = {
        // Our node's reply with a wrong CRC behind a noise byte: it may as
        // well have been another node's frame.
        {"a stray byte, then our node's spoiled reply", [](const QByteArray& r) { return QByteArray(1, '\0') + withBadCrc(r); }},
        // Another node's frame holding bytes that begin like our node's
        // refusal.
        {"another node's frame", [](const QByteArray&) { return QByteArray::fromHex("ac030183000965"); }},
        // Bytes of the reply's length whose first byte is another node's.
        {"bytes of the reply's length, another node's first",
         [](const QByteArray&) { return withBadCrc(ModbusFrame::readReply(7, {1})); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        // Replies in 60 ms; read 5's first send gets those bytes after 1 ms,
        // then the drive's replies to both its sends come.
        line = [&](int send, const QByteArray& f) {
            if (send == 4)
                return std::vector<Back>{{1 * MS, c.first(replyTo(f))}, {60 * MS, replyTo(f)}};
            return std::vector<Back>{{60 * MS, replyTo(f)}};
        };
        chainReads(registersFrom(1, 10));
        runMs(5000);
        EXPECT_EQ(valuesTaken(), valuesOf(registersFrom(1, 10)));
        EXPECT_EQ(sendsOf(ModbusFrame::readRequest(1, 5, 1)), 2);
        // Read 6 went once the reply to the resend of read 5 had come.
        EXPECT_LT(sent[6].first - sent[5].first, 200 * MS);
    }
}

// A read cut off (going offline) whose reply comes late, up to two seconds
// after: every request waits for it (the drive answers one request after
// the other) and then takes its own.
TEST_F(WireRules, ALateReplyToACutOffReadIsDropped)
{
    const QByteArray cut = ModbusFrame::readRequest(1, 300, 1);
    line = [&](int send, const QByteArray& f) {
        return std::vector<Back>{{(send == 0 ? 1800 : 3) * MS, replyTo(f)}};
    };
    send(cut);
    runMs(100);
    wire->Cancel();
    chainReads({500, 501}, 2);  // another shape
    runMs(300);
    EXPECT_EQ(sent.size(), 1u);
    runMs(2000);
    chainReads({7710});  // the same shape
    runMs(4000);
    EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(500), valueOf(501), valueOf(7710)}));
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_GE(sent[1].first, sent[0].first + 1800 * MS);
}

// A drive that has just turned slow queues the three sends of a read that
// is then cut off (Offline, or the link given up); its answers come one
// drive-time apart, the last well over two seconds after the last send.
// The next read of the same shape (the identification after Online) waits
// for them all and takes only its own reply.
TEST_F(WireRules, AReadCutOffOnASlowDriveLeavesNoReplyForTheNextRead)
{
    chainReads({1, 2, 3});
    line = drive(2 * MS);
    runMs(200);
    ASSERT_EQ(replies.size(), 3);
    replies.clear();
    // The drive's answers, kept here: they come whether the port is open
    // or not, and only those that come while it is open are heard.
    std::vector<Back> answers;
    const Line slow = busyDrive([](qint64, const QByteArray&) { return 900; }, true);
    line = [&](int send, const QByteArray& f) {
        for (const Back& b : slow(send, f))
            answers.push_back({time.NowUs() + b.afterUs, b.bytes});
        return std::vector<Back>{};
    };
    const QByteArray cut = ModbusFrame::readRequest(1, 300, 1);
    send(cut);
    runMs(700);
    ASSERT_EQ(sendsOf(cut), 3);
    wire->Cancel();  // Offline
    comm->SetPortOpen(false);
    runMs(1300);
    ASSERT_TRUE(comm->SetPortOpen(true));  // Online again
    for (const Back& a : answers)
        if (a.afterUs > time.NowUs())
            feedAt(a.afterUs, a.bytes);
    answers.clear();
    line = slow;
    chainReads({7710});
    runMs(6000);
    EXPECT_EQ(valuesTaken(), std::vector<int>{valueOf(7710)});
    EXPECT_EQ(gaveUp, 0);
}

// A prompt drive's answer to a read comes cut short; the drive turns slow
// (900 ms) and queues what it reads just as the read goes out again, which
// is then cut off. The answer to the first send told a reply time the
// drive no longer keeps: the answer to the second may come up to the most
// a reply may take after it, and the next read of the same shape (the
// identification after Online) takes only its own reply.
TEST_F(WireRules, AReadCutOffAfterItsDriveTurnedSlowLeavesNoReplyForTheNextRead)
{
    line = drive(2 * MS);
    chainReads({1, 2, 3});
    runMs(200);
    ASSERT_EQ(replies.size(), 3);
    replies.clear();
    const QByteArray cut = ModbusFrame::readRequest(1, 0x02DF + 1, 1);
    bool slow = false;
    const Line busy = busyDrive([&](qint64, const QByteArray&) -> qint64 { return slow ? 900 : 2; }, true);
    line = [&](int send, const QByteArray& f) {
        std::vector<Back> back = busy(send, f);
        if (f == cut && sendsOf(cut) == 1) {
            back.front().bytes = back.front().bytes.left(5);
            slow = true;
        }
        return back;
    };
    send(cut);
    runMs(300);
    ASSERT_EQ(sendsOf(cut), 2);
    wire->Cancel();  // Offline, and Online again
    chainReads({7710});
    runMs(4000);
    EXPECT_EQ(valuesTaken(), std::vector<int>{valueOf(7710)});
    EXPECT_EQ(gaveUp, 0);
}

// A slow drive answers each of a read's three sends 640 ms after it took
// it; the first two answers come with their node byte spoiled (bytes of a
// reply's length: the read goes out again at once, the sends unanswered),
// the third sound, two seconds after the first send. The drive answers
// every request within the most a reply may take: the two sends still
// unanswered keep the next request back for at most that each, not for
// the two seconds the answer took after the first send.
TEST_F(WireRules, ALateAnswerHoldsTheNextRequestNoLongerThanTheSendsLeftMayTake)
{
    chainReads({1, 2, 3});
    line = drive(2 * MS);
    runMs(200);
    ASSERT_EQ(replies.size(), 3);
    const QByteArray slow = ModbusFrame::readRequest(1, 300, 1);
    const Line busy = busyDrive([](qint64, const QByteArray&) { return 640; }, true);
    line = [&](int send, const QByteArray& f) {
        std::vector<Back> back = busy(send, f);
        if (f == slow && sendsOf(slow) < 3)
            back.front().bytes[0] = 2;
        return back;
    };
    chainReads({300, 301});
    runMs(10000);
    ASSERT_EQ(sendsOf(slow), 3);
    ASSERT_EQ(replies.size(), 5);
    EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(1), valueOf(2), valueOf(3), valueOf(300), valueOf(301)}));
    const qint64 answeredUs = answeredAtUs[3];
    const QByteArray next = ModbusFrame::readRequest(1, 301, 1);
    qint64 nextSentUs = -1;
    for (const auto& s : sent)
        if (s.second == next && nextSentUs < 0)
            nextSentUs = s.first;
    ASSERT_GE(nextSentUs, answeredUs);
    EXPECT_LE(nextSentUs - answeredUs, 2 * (WireLink::REPLY_WAIT_MAX_MS + WireLink::REPLY_WAIT_MAX_MS / 4 + 10) * MS);
    EXPECT_EQ(gaveUp, 0);
}

// A late refusal is five bytes whatever the read's register count: a read
// of another count never takes the refusal of the read before it.
TEST_F(WireRules, ALateRefusalIsNeverTakenForAnotherReadsRefusal)
{
    const QByteArray two = ModbusFrame::readRequest(1, 600, 2);
    const QByteArray one = ModbusFrame::readRequest(1, 700, 1);
    line = [&](int, const QByteArray& f) {
        if (f == two)
            return std::vector<Back>{{1500 * MS, ModbusFrame::exceptionReply(1, 0x03, 2)}};
        return std::vector<Back>{{1200 * MS, replyTo(f)}};
    };
    next = [&] {
        if (exceptions.size() + replies.size() == 1)
            send(one);
    };
    send(two);
    runMs(10000);
    EXPECT_EQ(sendsOf(two), 2);
    EXPECT_EQ(exceptions.size(), 1);
    EXPECT_EQ(replies, QList<QByteArray>{replyTo(one)});
}

// A drive that turns slow for ten seconds (busy with other work, or behind
// a gateway whose latency rises), answering one request after the other or
// throwing away what comes while it is busy, then prompt again. Reads of
// one and two registers and single writes in turn: every reply is taken by
// its own request, no write goes out twice, the link never gives up, and
// once the time-out has followed the drive no request goes out again.
TEST_F(WireRules, ADriveTurningSlowPutsNoValueInAnotherRequestsReply)
{
    constexpr qint64 SLOW_FROM_MS = 3000;
    constexpr qint64 SLOW_UNTIL_MS = 13000;
    for (const char* settings : {"9600,N,8,1", "115200,N,8,1"}) {
        for (const qint64 slowMs : {600, 900, 950}) {
            for (const bool queues : {true, false}) {
                SCOPED_TRACE(testing::Message() << settings << ", " << slowMs << " ms, "
                                                << (queues ? "queues" : "throws away"));
                open(settings);
                const qint64 startMs = time.NowUs() / MS;
                line = busyDrive(
                    [=](qint64 atMs, const QByteArray&) {
                        const qint64 t = atMs - startMs;
                        return t >= SLOW_FROM_MS && t < SLOW_UNTIL_MS ? slowMs : 2;
                    },
                    queues);
                QList<QByteArray> asked;
                int step = 0;
                bool stop = false;
                next = [&] {
                    if (stop)
                        return;
                    ++step;
                    QByteArray f;
                    if (step % 5 == 0)
                        f = ModbusFrame::writeSingleRequest(1, 200 + step, step);
                    else
                        f = ModbusFrame::readRequest(1, 10 + step, step % 5 == 3 ? 2 : 1);
                    asked << f;
                    send(f);
                };
                next();
                runMs(20000);
                stop = true;
                runMs(8000);  // the last request is answered
                ASSERT_EQ(replies.size(), asked.size());
                for (int i = 0; i < replies.size(); ++i)
                    ASSERT_EQ(replies[i], replyTo(asked[i])) << "request " << i;
                EXPECT_EQ(gaveUp, 0);
                int resendsLate = 0;
                for (size_t i = 1; i < sent.size(); ++i) {
                    if (sent[i].second != sent[i - 1].second)
                        continue;
                    EXPECT_NE(sent[i].second[1], char(0x06)) << "a write went out twice";
                    const qint64 t = sent[i].first / MS - startMs;
                    resendsLate += t > SLOW_FROM_MS + 5000 && t < SLOW_UNTIL_MS;
                }
                EXPECT_EQ(resendsLate, 0);
            }
        }
    }
}

// A prompt drive turns slow and answers one send after the other. The reply
// to the first send of the first read of the slow drive comes spoiled (a
// wrong CRC, with another node's frame behind it; or its node byte
// spoiled), so the read goes out again at once, and its third send waits
// while the drive works through the sends. That reply was the first
// send's: the third waits on for its own answer for as long as the drive
// now takes, and the link never gives up while the drive's answers are
// still coming.
TEST_F(WireRules, ASpoiledReplyToAnEarlierSendNeverGivesTheLinkUp)
{
    struct Case
    {
        const char* name;
        qint64 slowMs;
        std::function<void(std::vector<Back>&)> spoil;
    };
    const Case cases[] = {
        {"wrong CRC, another node's frame behind", 600,
         [](std::vector<Back>& back) {
             back.front().bytes = withBadCrc(back.front().bytes);
             back.push_back({5 * MS, ModbusFrame::readReply(0x48, {0x445A, 0x1234})});
         }},
        {"node byte spoiled", 900, [](std::vector<Back>& back) { back.front().bytes[0] = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        int slowFrom = 1000000;
        const Line slow =
            busyDrive([&](qint64, const QByteArray&) -> qint64 { return int(sent.size()) > slowFrom ? c.slowMs : 2; }, true);
        line = slow;
        chainReads(registersFrom(30, 10));
        runMs(2000);
        ASSERT_EQ(replies.size(), 10);
        ASSERT_EQ(wire->ReadTimer().TimeoutMs(), WireLink::REPLY_WAIT_MIN_MS);
        const size_t first = sent.size();
        slowFrom = int(first);
        line = [&, first](int send, const QByteArray& f) {
            std::vector<Back> back = slow(send, f);
            if (size_t(send) == first)
                c.spoil(back);
            return back;
        };
        chainReads({40, 41, 42});
        runMs(10000);
        EXPECT_EQ(gaveUp, 0);
        EXPECT_EQ(sendsOf(ModbusFrame::readRequest(1, 40, 1)), WireLink::REPLY_ATTEMPTS);
        ASSERT_EQ(replies.size(), 13);
        const std::vector<int> values = valuesTaken();
        EXPECT_EQ(std::vector<int>(values.end() - 3, values.end()),
                  (std::vector<int>{valueOf(40), valueOf(41), valueOf(42)}));
    }
}

// A slow drive (700 ms) that queues what it reads; another node's frame
// sends a block write out again at once, the answer to its first send comes
// cut short to one byte, the answer to its second cut short to all but one
// byte while the third waits. They are the earlier sends' answers, judged
// once the line has been quiet for a while: the third send waits on and
// its sound answer confirms the write.
TEST_F(WireRules, AnEarlierSendsAnswerCutShortKeepsTheLastSendWaiting)
{
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 0x0065 + 1, {0x7fcc, 0x3267, 0x1c66});
    const QByteArray otherNode = ModbusFrame::readReply(0x50, {0x7a3f, 0xf4d5, 0x63e9, 0xb1ce, 0xf0b4, 0xb272});
    const Line slow = busyDrive([&](qint64, const QByteArray& f) -> qint64 { return f == block ? 700 : 2; }, true);
    line = [&](int send, const QByteArray& f) {
        std::vector<Back> back = slow(send, f);
        const int n = sendsOf(block);
        if (f != block)
            return back;
        if (n == 1) {
            back.front().bytes = back.front().bytes.left(1);
            back.push_back({175 * MS, otherNode});
        } else if (n == 2) {
            back.front().bytes.chop(1);
        }
        return back;
    };
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean, {100, 101, 102}, 300));
    send(block);
    runMs(5000);
    EXPECT_EQ(sendsOf(block), 3);
    EXPECT_EQ(gaveUp, 0);
    EXPECT_EQ(replies, QList<QByteArray>{replyTo(block)});
}

// A block write's first two answers come spoiled; on its last send,
// another node's request whose bytes go on like the start of our reply
// (our node, the write's function) comes before the drive's sound answer.
// Those bytes may as well be another node's: the last send waits on for
// its answer, and the link keeps the write.
TEST_F(WireRules, BytesLikeOurReplyBehindAnotherNodesFrameLeaveTheLastSendWaiting)
{
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 0x0146 + 1, {0x0000, 0x0001});
    const QByteArray otherNode = ModbusFrame::readRequest(6, 0x0110 + 1, 9);
    ASSERT_EQ(otherNode.mid(2, 2), block.left(2));
    line = [&](int, const QByteArray& f) {
        if (f != block)
            return std::vector<Back>{{3 * MS, replyTo(f)}};
        if (sendsOf(block) < 3)
            return std::vector<Back>{{600 * MS, withBadCrc(replyTo(f))}};
        return std::vector<Back>{{80 * MS, otherNode}, {600 * MS, replyTo(f)}};
    };
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean, {100, 101, 102}, 300));
    send(block);
    runMs(4000);
    EXPECT_EQ(replies, QList<QByteArray>{replyTo(block)});
    EXPECT_EQ(sendsOf(block), 3);
    EXPECT_EQ(gaveUp, 0);
}

// Another node's frame right after a block write sends it out again at
// once; the drive's answer to the first send, spoiled, and its sound answer
// to the second come in one stretch from an adapter that hands bytes on 12
// at a time or after 32 ms: the line is quiet long enough after the first
// 12 to judge the spoiled answer, while the start of the sound one is
// already there. It is kept, and the rest completes it: the write goes out
// twice and is confirmed.
TEST_F(WireRules, TheStartOfTheNextAnswerBehindASpoiledOneIsKept)
{
    open("19200,N,8,1");
    const QByteArray block = ModbusFrame::writeMultipleRequest(1, 0x01f4 + 1, {0xebf5, 0x0000, 0x7b4b});
    const QByteArray otherNodeTail = QByteArray::fromHex("57bbb790d24ff9b8c32c9b5e681099cb8d0217");
    line = [&](int, const QByteArray& f) {
        if (f != block)
            return std::vector<Back>{{3 * MS, replyTo(f)}};
        if (sendsOf(block) == 1)
            return std::vector<Back>{{12 * MS, otherNodeTail}};
        const QByteArray both = withBadCrc(replyTo(block)) + replyTo(block);
        return std::vector<Back>{{12 * MS, both.left(12)}, {44 * MS, both.mid(12)}};
    };
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean, {100, 101, 102}, 300));
    send(block);
    runMs(3000);
    EXPECT_EQ(replies, QList<QByteArray>{replyTo(block)});
    EXPECT_EQ(sendsOf(block), 2);
    EXPECT_EQ(gaveUp, 0);
}

// A drive that answers writes at once, then takes longer for one (it
// commits that parameter to its memory): a write is never sent again
// before the most a reply may take has passed, so one answered within it
// goes out once; one the drive takes longer for goes out twice at most,
// the link keeps it, and the reply to its other send is taken by nothing.
TEST_F(WireRules, AWriteTheDriveTakesLongerForGoesOutOnceWithinTheSecond)
{
    for (const qint64 slowMs : {800, 990, 1200}) {
        SCOPED_TRACE(testing::Message() << slowMs << " ms");
        open("115200,N,8,1");
        const QByteArray slowWrite = ModbusFrame::writeSingleRequest(1, 300, 77);
        line = busyDrive([&](qint64, const QByteArray& f) -> qint64 { return f == slowWrite ? slowMs : 3; }, true);
        QList<QByteArray> asked;
        for (int i = 0; i < 12; ++i)
            asked << ModbusFrame::writeSingleRequest(1, 100 + i, i) << ModbusFrame::readRequest(1, 400 + i, 1);
        asked.insert(12, slowWrite);
        int at = 0;
        next = [&] {
            if (at < asked.size())
                send(asked[at++]);
        };
        next();
        runMs(10000);
        EXPECT_EQ(replies.size(), asked.size());
        for (int i = 0; i < qMin(replies.size(), asked.size()); ++i)
            EXPECT_EQ(replies[i], replyTo(asked[i])) << "request " << i;
        EXPECT_EQ(sendsOf(slowWrite), slowMs < WireLink::REPLY_WAIT_MAX_MS ? 1 : 2);
        EXPECT_EQ(gaveUp, 0);
    }
}

// A single write the drive commits slowly goes out twice; the reply to
// its first send comes spoiled, in one stretch with the reply to the
// second. That spoiled copy of the frame is no echo: the line is not taken
// for one that echoes, and the writes after it are answered by their
// replies, once each.
TEST_F(WireRules, TwoRepliesToAWriteInOneStretchAreNoEcho)
{
    const QByteArray slow = ModbusFrame::writeSingleRequest(1, 0x0147, 0x40);
    line = [&](int send, const QByteArray& f) {
        if (f != slow)
            return std::vector<Back>{{3 * MS, replyTo(f)}};
        if (send == 1)
            return std::vector<Back>{};  // committing, both replies come with the resend's
        return std::vector<Back>{{150 * MS, withBadCrc(f) + f}};
    };
    QList<QByteArray> asked{ModbusFrame::readRequest(1, 10, 1), slow};
    for (int i = 0; i < 5; ++i)
        asked << ModbusFrame::writeSingleRequest(1, 200 + i, i);
    int at = 0;
    next = [&] {
        if (at < asked.size())
            send(asked[at++]);
    };
    next();
    runMs(10000);
    EXPECT_EQ(replies.size(), asked.size());
    EXPECT_EQ(sendsOf(slow), 2);
    EXPECT_EQ(sent.size(), size_t(asked.size() + 1)) << "a write went out again";
    EXPECT_EQ(gaveUp, 0);
    EXPECT_NE(wire->LineEcho(), WireLink::Echo::Echoes);
}

// An adapter that holds what comes and hands it on in one stretch: the
// late reply to a read the link no longer waits for, then a stray byte and
// the echo of the single write just sent. The drive refused the write, or
// never got it: the echo never confirms it.
TEST_F(WireRules, AnEchoHandedOnBehindALateReplyNeverConfirmsAWrite)
{
    const QByteArray read = ModbusFrame::readRequest(1, 0x0300, 4);
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 0x0102, 5000);
    for (const bool refuses : {true, false}) {
        SCOPED_TRACE(refuses ? "the drive refuses the write" : "the drive never gets the write");
        open("9600,E,8,1");
        line = [&](int send, const QByteArray& f) {
            std::vector<Back> back;
            if (f == write) {
                // The read's reply, three seconds late, comes with the echo.
                back.push_back({0, replyTo(read) + QByteArray(1, '\xff') + f});
                if (refuses)
                    back.push_back({20 * MS, ModbusFrame::exceptionReply(1, 0x06, 3)});
                return back;
            }
            back.push_back({0, f});
            if (f != read || send > 0)
                back.push_back({5 * MS, replyTo(f)});
            return back;
        };
        // The read the drive answers late (cut off, as going offline does),
        // reads that show the line echoes, then the write.
        send(read);
        runMs(100);
        wire->Cancel();
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes, {10, 11, 12}, 3000));
        send(write);
        runMs(5000);
        EXPECT_TRUE(replies.isEmpty()) << "the echo was taken for the write's reply";
        EXPECT_EQ(exceptions.size(), refuses ? 1 : 0);
        EXPECT_EQ(gaveUp, refuses ? 0 : 1);
    }
}

// On an echoing line another node's request comes in one stretch with the
// echo of our single write; its bytes happen to begin like our frame (our
// node, the write's function, the register's high byte). They are no copy
// of it: the echo behind them never confirms the write the drive refused.
TEST_F(WireRules, AnotherFrameBeginningLikeOursIsNoEchoBeforeAWritesReply)
{
    const QByteArray write = ModbusFrame::writeSingleRequest(1, 0x0069 + 1, 0x24A8);
    const QByteArray other = ModbusFrame::readRequest(0xD6, 0x0106 + 1, 15);
    ASSERT_EQ(other.mid(2, 3), write.left(3));
    line = [&](int, const QByteArray& f) {
        if (f == write)
            return std::vector<Back>{{0, other + f}, {5 * MS, ModbusFrame::exceptionReply(1, 0x06, 3)}};
        return std::vector<Back>{{0, f}, {5 * MS, replyTo(f)}};
    };
    ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Echoes, {10, 11, 12}, 1000));
    send(write);
    runMs(3000);
    EXPECT_TRUE(replies.isEmpty()) << "the echo was taken for the write's reply";
    EXPECT_EQ(exceptions.size(), 1);
}

// The time-out of each send, read off the line: a second until a reply
// has been measured (the ceiling bounds every wait); after prompt replies
// the floor; doubled after each send that went unanswered, and kept
// doubled after a request answered on a resend (that answer may be either
// send's and measures nothing) until a request sent once is answered. A
// request whose every send was answered is measured by its first answer.
TEST_F(WireRules, TheTimeOutDoublesAfterEachUnansweredSendAndMeasuresOnlyWhatItCan)
{
    line = [&](int send, const QByteArray& f) {
        if (send <= 2 || send == 8 || send == 9 || send == 11 || send == 14)
            return std::vector<Back>{};  // lost
        if (send == 17 || send == 18)
            return std::vector<Back>{{250 * MS, replyTo(f)}};  // late, both sends answered
        return std::vector<Back>{{2 * MS, replyTo(f)}};
    };
    qint64 gaveUpAtUs = 0;
    QObject::connect(wire.get(), &WireLink::GaveUp, [&] { gaveUpAtUs = time.NowUs(); });
    send(ModbusFrame::readRequest(1, 50, 1));
    runMs(5000);
    ASSERT_EQ(gaveUp, 1);
    ASSERT_EQ(sent.size(), size_t(WireLink::REPLY_ATTEMPTS));
    // The last send waits the most a reply may take before the link gives
    // up: the second, the frames' wire time and the room for bytes handed
    // on late.
    EXPECT_GE(gaveUpAtUs - sent.back().first, (WireLink::REPLY_WAIT_MAX_MS + WireLink::REPLY_ROOM_MS) * MS);
    EXPECT_LE(gaveUpAtUs - sent.back().first, (WireLink::REPLY_WAIT_MAX_MS + WireLink::REPLY_ROOM_MS + 3) * MS);
    chainReads(registersFrom(60, 12));
    runMs(15000);
    ASSERT_EQ(replies.size(), 12);
    ASSERT_EQ(sent.size(), 20u);
    const auto waited = [&](size_t i) { return (sent[i + 1].first - sent[i].first) / MS; };
    const auto expectWait = [&](size_t i, qint64 timeoutMs) {
        // The time-out and the frames' wire time.
        EXPECT_GE(waited(i), timeoutMs) << "send " << i;
        EXPECT_LE(waited(i), timeoutMs + 3) << "send " << i;
    };
    expectWait(0, WireLink::REPLY_WAIT_MAX_MS);
    expectWait(1, WireLink::REPLY_WAIT_MAX_MS);
    expectWait(8, WireLink::REPLY_WAIT_MIN_MS);
    expectWait(9, 2 * WireLink::REPLY_WAIT_MIN_MS);
    ASSERT_EQ(sent[12].second, sent[11].second);
    expectWait(11, 4 * WireLink::REPLY_WAIT_MIN_MS);
    ASSERT_EQ(sent[15].second, sent[14].second);
    expectWait(14, WireLink::REPLY_WAIT_MIN_MS);
    // Read 70 answered 250 ms after each of its two sends: the first answer
    // was the first send's.
    EXPECT_EQ(sendsOf(ModbusFrame::readRequest(1, 70, 1)), 2);
    EXPECT_GT(wire->ReadTimer().MeanMs(), 20);
}

// Requests the link gave up on, or cut off, may still be answered late;
// the next request waits for that unless it is the same question, which
// joins its frame and goes out at once (a reply to either send answers
// it), or the port was opened on another device, where no such reply
// comes.
TEST_F(WireRules, OnlyAFrameOnTheSameDeviceHoldsTheNextRequestBack)
{
    const QByteArray a = ModbusFrame::readRequest(1, 80, 1);
    const QByteArray b = ModbusFrame::readRequest(1, 81, 1);
    const struct
    {
        const char* name;
        QByteArray then;
        const char* reopenAs;  // nullptr: the port stays open
        bool held;
    } cases[] = {
        {"another request", b, nullptr, true},
        {"the same request", a, nullptr, false},
        {"another request after the port is opened on another device", b, "/virtual/ttyUSB1", false},
        {"another request after the port is opened again on the same device", b, "/virtual/ttyS0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        bool silent = true;
        line = [&](int, const QByteArray& f) {
            return silent ? std::vector<Back>{} : std::vector<Back>{{2 * MS, replyTo(f)}};
        };
        send(a);
        runMs(3100);
        ASSERT_EQ(gaveUp, 1);
        silent = false;
        if (c.reopenAs) {
            ASSERT_TRUE(reopenAs(QString::fromLatin1(c.reopenAs)));
        }
        const qint64 askedAt = time.NowUs();
        send(c.then);
        runMs(3000);
        ASSERT_EQ(replies, QList<QByteArray>{replyTo(c.then)});
        const qint64 wentAfter = sent.back().first - askedAt;
        if (c.held)
            EXPECT_GT(wentAfter, 500 * MS);
        else
            EXPECT_LE(wentAfter, WireLink::SEND_DELAY_MS * MS);
    }
}

// Many ports hand a reply on in bursts: a pause inside it shorter than the
// cut-short quiet costs nothing; a reply that stops short and stays quiet
// is read again.
TEST_F(WireRules, APauseInsideAReplyIsNoCut)
{
    line = [](int send, const QByteArray& f) {
        const QByteArray r = replyTo(f);
        if (send == 0)
            return std::vector<Back>{{2 * MS, r.left(3)}, {150 * MS, r.mid(3)}};
        if (send == 1)
            return std::vector<Back>{{2 * MS, r.left(3)}};
        return std::vector<Back>{{2 * MS, r}};
    };
    chainReads({20, 21});
    runMs(3000);
    EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(20), valueOf(21)}));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2].second, sent[1].second);
    EXPECT_GE(sent[2].first - sent[1].first, WireLink::CUT_SHORT_QUIET_MS * MS);
}

// The program is held up: the rest of a reply reaches the port 100 ms after
// its start, but the program hears of it only 400 ms later, past the quiet
// that would make the reply cut short. Bytes that wait to be read are
// judged before any time runs out: the read goes out once, and the next as
// soon as it is answered.
TEST_F(WireRules, BytesWaitingToBeReadAreJudgedBeforeTheLineCountsAsQuiet)
{
    const QByteArray first = ModbusFrame::readRequest(1, 20, 1);
    const QByteArray r = replyTo(first);
    line = [&](int send, const QByteArray& f) {
        if (send == 0) {
            feedAt(time.NowUs() + 2 * MS, r.left(3));
            feedAt(time.NowUs() + 102 * MS, r.mid(3), time.NowUs() + 502 * MS);
            return std::vector<Back>{};
        }
        return std::vector<Back>{{2 * MS, replyTo(f)}};
    };
    chainReads({20, 21});
    runMs(3000);
    EXPECT_EQ(valuesTaken(), (std::vector<int>{valueOf(20), valueOf(21)}));
    EXPECT_EQ(sent.size(), 2u) << "the read went out again on a reply that waited to be read";
    EXPECT_EQ(gaveUp, 0);
}

// A drive whose replies come later than the time-out, every one or now
// and then, each after the one before it: the request has gone out again
// meanwhile, and the reply to either send answers it. The other is
// dropped, never taken for the reply to the request sent after it, and
// no request goes out while a reply is on the line or just after one.
TEST_F(WireRules, ALateReplyIsNeverTakenForTheNextRequests)
{
    const struct
    {
        const char* name;
        int waitMaxMs;  // the most a reply may take
        std::vector<qint64> delaysMs;
    } cases[] = {
        // No reply is ever measured: each comes while the resend of its
        // request awaits a reply, one and a half time-outs late.
        {"every reply one and a half time-outs late", 150, {226}},
        // A prompt drive whose reply now and then comes late, within the
        // most a reply may take: the time-out has followed the prompt ones.
        {"now and then one late", WireLink::REPLY_WAIT_MAX_MS,
         {10, 15, 400, 10, 20, 10, 700, 10, 5, 300, 10, 900, 15, 10, 250}},
    };
    const std::vector<int> registers = registersFrom(1, 16);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open("115200,N,8,1");
        wire->SetReplyWaitMaxMs(c.waitMaxMs);
        // Each reply takes the next delay, and leaves only once the one
        // before it has.
        auto taken = std::make_shared<size_t>(0);
        auto lastUs = std::make_shared<qint64>(0);
        auto repliedAtUs = std::make_shared<std::vector<qint64>>();
        line = [&, taken, lastUs, repliedAtUs](int, const QByteArray& f) {
            const qint64 delayUs = c.delaysMs[(*taken)++ % c.delaysMs.size()] * MS;
            *lastUs = qMax(time.NowUs() + delayUs, *lastUs + MS);
            repliedAtUs->push_back(*lastUs);
            return std::vector<Back>{{*lastUs - time.NowUs(), replyTo(f)}};
        };
        QList<QByteArray> asked;
        for (int reg : registers)
            asked << ModbusFrame::readRequest(1, reg, 1);
        chainReads(registers);
        runMs(60000);
        ASSERT_NO_FATAL_FAILURE(expectRepliesInTurn(asked));
        EXPECT_EQ(replies.size() + gaveUp, int(registers.size()));
        EXPECT_GT(replies.size(), 1);
        EXPECT_GT(sent.size(), registers.size()) << "no reply came after the time-out";
        // Every send went out on a quiet line.
        for (const auto& [sentUs, frame] : sent) {
            for (const qint64 r : *repliedAtUs)
                EXPECT_FALSE(sentUs >= r && sentUs < r + WireLink::SEND_DELAY_MS * MS)
                    << "a send " << (sentUs - r) << " us after a reply";
        }
    }
}

} // namespace
