#pragma once
// A line and a drive the test plays to the millisecond, in a time of its
// own, with the link under test on it: the wire rules' fixture.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "link/WireLink.h"
#include "platform/MSComm.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/support/VirtualLine.h"
#include "tests/support/VirtualTime.h"

// Shared by the test files on it: one fixture class, whichever files are
// compiled together.

inline constexpr qint64 MS = 1000;

// Every register holds a value of its own, so a reply shows which register
// it was read from.
inline int valueOf(int reg)
{
    return (0x4000 + 7 * reg) & 0xFFFF;
}

// n registers from first on, and the values they hold.
inline std::vector<int> registersFrom(int first, int n)
{
    std::vector<int> regs;
    for (int i = 0; i < n; ++i)
        regs.push_back(first + i);
    return regs;
}

inline std::vector<int> valuesOf(const std::vector<int>& regs)
{
    std::vector<int> values;
    for (int reg : regs)
        values.push_back(valueOf(reg));
    return values;
}

// The drive's sound reply to a request frame.
inline QByteArray replyTo(const QByteArray& request)
{
    const int reg = ((quint8(request[2]) << 8) | quint8(request[3])) + 1;
    if (request[1] == 0x03) {
        QList<int> words;
        for (int i = 0; i < ((quint8(request[4]) << 8) | quint8(request[5])); ++i)
            words << valueOf(reg + i);
        return ModbusFrame::readReply(quint8(request[0]), words);
    }
    if (request[1] == 0x06)
        return request;
    return ModbusFrame::withCrc(request.left(6));
}

inline QByteArray withBadCrc(QByteArray frame)
{
    frame[frame.size() - 1] = static_cast<char>(frame[frame.size() - 1] ^ 0x5A);
    return frame;
}

class WireRules : public ::testing::Test
{
protected:
    // What the line does with one frame the master sends: the bytes that
    // come back, each after its delay from the send.
    struct Back
    {
        qint64 afterUs;
        QByteArray bytes;
    };
    using Line = std::function<std::vector<Back>(int send, const QByteArray& frame)>;

    void SetUp() override { open("115200,N,8,1"); }

    // A new port on a new line, with nothing heard or sent yet.
    void open(const char* settings)
    {
        next = nullptr;
        sent.clear();
        replies.clear();
        answeredAtUs.clear();
        exceptions.clear();
        gaveUp = lineLost = 0;
        wire.reset();
        comm.reset();
        auto virtualLine = std::make_unique<VirtualLine>(time, QStringLiteral("/virtual/ttyS0"));
        m_line = virtualLine.get();
        comm = std::make_unique<CMSComm>(nullptr, std::move(virtualLine));
        comm->SetPortName(QStringLiteral("/virtual/ttyS0"));
        ASSERT_TRUE(comm->SetSettings(QString::fromLatin1(settings)));
        comm->SetInputMode(1);
        comm->SetRThreshold(1);
        ASSERT_TRUE(comm->SetPortOpen(true));
        wire = std::make_unique<WireLink>(*comm, &time);
        QObject::connect(wire.get(), &WireLink::ReplyReceived, [this](const QByteArray& r) {
            replies << r;
            answeredAtUs << time.NowUs();
            if (next)
                next();
        });
        QObject::connect(wire.get(), &WireLink::ExceptionReceived, [this](int function, int code) {
            exceptions << std::pair(function, code);
            if (next)
                next();
        });
        QObject::connect(wire.get(), &WireLink::GaveUp, [this] {
            ++gaveUp;
            if (next)
                next();
        });
        QObject::connect(wire.get(), &WireLink::LineLost, [this] { ++lineLost; });
        m_line->SetWriteHandler([this](const QByteArray& frame) {
            const int send = static_cast<int>(sent.size());
            sent.push_back({time.NowUs(), frame});
            if (line)
                for (const Back& b : line(send, frame))
                    m_line->FeedAt(time.NowUs() + b.afterUs, b.bytes);
        });
    }

    // A drive that answers every request after delayUs, on a line that
    // hands its bytes on at once.
    static Line drive(qint64 delayUs)
    {
        return [delayUs](int, const QByteArray& f) { return std::vector<Back>{{delayUs, replyTo(f)}}; };
    }
    // The same on a line that echoes every frame.
    static Line echoingDrive(qint64 delayUs)
    {
        return [delayUs](int, const QByteArray& f) { return std::vector<Back>{{0, f}, {delayUs, replyTo(f)}}; };
    }

    // A drive that takes one request at a time and answers it delayMs(at)
    // after it took it (at: the virtual time then, in ms). A request that
    // comes while it is busy waits for it (a queue), or is thrown away.
    Line busyDrive(std::function<qint64(qint64 atMs, const QByteArray& frame)> delayMs, bool queues)
    {
        auto busyUntilUs = std::make_shared<qint64>(0);
        return [this, delayMs, queues, busyUntilUs](int, const QByteArray& f) {
            const qint64 now = time.NowUs();
            if (!queues && now < *busyUntilUs)
                return std::vector<Back>{};
            const qint64 takenUs = qMax(now, *busyUntilUs);
            *busyUntilUs = takenUs + delayMs(takenUs / MS, f) * MS;
            return std::vector<Back>{{*busyUntilUs - now, replyTo(f)}};
        };
    }

    // The port closed and opened again by that name, on the device now
    // under it.
    bool reopenAs(const QString& path)
    {
        comm->SetPortOpen(false);
        m_line->SetPath(path);
        comm->SetPortName(path);
        return comm->SetPortOpen(true);
    }

    bool send(const QByteArray& frame) { return wire->Send(ModbusFrame::pduOf(frame)); }
    void feedAt(qint64 atUs, const QByteArray& bytes) { m_line->FeedAt(atUs, bytes); }
    // ... bytes that reach the port at atUs, the program hearing of them
    // only at heardAtUs (it was held up).
    void feedAt(qint64 atUs, const QByteArray& bytes, qint64 heardAtUs) { m_line->FeedAt(atUs, bytes, heardAtUs); }
    void runMs(qint64 ms) { ASSERT_TRUE(time.runUntil(time.NowUs() + ms * MS)); }
    // Reads of the registers in turn, each as soon as the one before was
    // answered or given up, n in all.
    void chainReads(std::vector<int> registers, int count = 1)
    {
        auto left = std::make_shared<std::vector<int>>(std::move(registers));
        next = [this, left, count] {
            if (left->empty())
                return;
            const int reg = left->front();
            left->erase(left->begin());
            send(ModbusFrame::readRequest(1, reg, count));
        };
        next();
    }
    // On a line shown clean to a drive answering in usualUs, the reads of
    // the registers in turn, the drive then answering as `then` says.
    void readOnACleanLine(qint64 usualUs, Line then, std::vector<int> registers, qint64 forMs)
    {
        open("115200,N,8,1");
        line = drive(usualUs);
        ASSERT_NO_FATAL_FAILURE(showTheLine(WireLink::Echo::Clean));
        line = std::move(then);
        chainReads(std::move(registers));
        runMs(forMs);
    }
    // Three reads, each answered, show the link whether the line echoes
    // our frames (as the line is set up); their replies are then forgotten.
    void showTheLine(WireLink::Echo echo, std::vector<int> registers = {100, 101, 102}, qint64 forMs = 500)
    {
        const size_t n = registers.size();
        chainReads(std::move(registers));
        runMs(forMs);
        ASSERT_EQ(size_t(replies.size()), n);
        ASSERT_EQ(wire->LineEcho(), echo);
        replies.clear();
    }
    // The registers read by the replies taken, in order.
    std::vector<int> valuesTaken() const
    {
        std::vector<int> v;
        for (const QByteArray& r : replies)
            v.push_back(ModbusFrame::replyWords(r).value(0));
        return v;
    }
    // Every reply taken is the reply to one of the requests asked, in the
    // order asked; a request given up takes none.
    void expectRepliesInTurn(const QList<QByteArray>& asked) const
    {
        int taken = 0;
        for (int i = 0; i < replies.size(); ++i) {
            while (taken < asked.size() && replies[i] != replyTo(asked[taken]))
                ++taken;
            ASSERT_LT(taken, asked.size()) << "reply " << i << " is no request's own, in turn";
            ++taken;
        }
    }
    int sendsOf(const QByteArray& frame) const
    {
        int n = 0;
        for (const auto& s : sent)
            n += s.second == frame;
        return n;
    }
    // When each send of the frame went out, in turn.
    std::vector<qint64> sentAtUs(const QByteArray& frame) const
    {
        std::vector<qint64> at;
        for (const auto& s : sent)
            if (s.second == frame)
                at.push_back(s.first);
        return at;
    }

    VirtualTime time;
    std::unique_ptr<CMSComm> comm;
    std::unique_ptr<WireLink> wire;
    Line line;
    std::function<void()> next;
    std::vector<std::pair<qint64, QByteArray>> sent;
    QList<QByteArray> replies;
    QList<qint64> answeredAtUs;
    QList<std::pair<int, int>> exceptions;
    int gaveUp = 0;
    int lineLost = 0;

private:
    VirtualLine* m_line = nullptr;
};
