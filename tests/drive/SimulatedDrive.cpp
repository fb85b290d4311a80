#include "tests/drive/SimulatedDrive.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <thread>

#include <fcntl.h>
#include <modbus.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/MSComm.h"
#include "tests/drive/ModbusFrame.h"

namespace {

using Clock = SimulatedDrive::Clock;
using namespace std::chrono_literals;

// Registers in the map: wire addresses 0x0000 to 0xFFFF.
constexpr int kRegisterCount = 65536;
// How long the server waits for the rest of a request and before some
// exception replies. libmodbus's 500 ms default would stall them.
constexpr auto kServerTimeout = 20ms;

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// One pseudo-terminal: the relay reads and writes the master side; the
// slave side is what a port opens by path. The relay keeps a descriptor of
// the slave open itself, so the master side never sees a hang-up while the
// port is closed between two sessions.
struct PtyLine
{
    int master = -1;
    int heldSlave = -1;
    QString path;

    bool open(QString* error)
    {
        char name[128] = {};
        if (::openpty(&master, &heldSlave, name, nullptr, nullptr) != 0) {
            *error = QStringLiteral("openpty: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
            master = heldSlave = -1;
            return false;
        }
        termios t{};
        ::tcgetattr(heldSlave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(heldSlave, TCSANOW, &t);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(heldSlave, F_SETFD, FD_CLOEXEC);
        path = QString::fromLocal8Bit(name);
        return true;
    }
    bool isOpen() const { return master >= 0; }
    void close()
    {
        closeFd(heldSlave);
        closeFd(master);
    }
};

struct WakePipe
{
    int fds[2] = {-1, -1};
    bool open() { return ::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0; }
    void wake()
    {
        const char c = 1;
        [[maybe_unused]] ssize_t n = ::write(fds[1], &c, 1);
    }
    void drain()
    {
        char buf[64];
        while (::read(fds[0], buf, sizeof buf) > 0) {
        }
    }
    void close()
    {
        closeFd(fds[0]);
        closeFd(fds[1]);
    }
};

// Expected length of a request frame from its first bytes: > 0 the length,
// 0 not known yet, -1 a function whose length cannot be told (framed by silence).
int requestLength(const QByteArray& b)
{
    if (b.size() < 2)
        return 0;
    const int fc = static_cast<quint8>(b[1]);
    if (fc >= 1 && fc <= 6)
        return 8;
    if (fc == 15 || fc == 16)
        return b.size() < 7 ? 0 : 9 + static_cast<quint8>(b[6]);
    return -1;
}

int replyLength(const QByteArray& b)
{
    if (b.size() < 2)
        return 0;
    const int fc = static_cast<quint8>(b[1]);
    if (fc & 0x80)
        return 5;
    if (fc >= 1 && fc <= 4)
        return b.size() < 3 ? 0 : 5 + static_cast<quint8>(b[2]);
    if (fc == 5 || fc == 6 || fc == 15 || fc == 16)
        return 8;
    return -1;
}

// Bytes read from one side, cut into frames.
struct Assembler
{
    QByteArray buf;
    Clock::time_point first;
    Clock::time_point last;

    void append(const char* data, qsizetype n, Clock::time_point now)
    {
        if (buf.isEmpty())
            first = now;
        last = now;
        buf.append(data, n);
    }

    // A complete frame by its length, or whatever lies there once the line
    // has been quiet for `gap`.
    bool take(int (*lengthOf)(const QByteArray&), Clock::time_point now, Clock::duration gap,
              QByteArray* frame, Clock::time_point* sent)
    {
        if (buf.isEmpty())
            return false;
        const int len = lengthOf(buf);
        qsizetype n = 0;
        if (len > 0 && buf.size() >= len)
            n = len;
        else if (now - last >= gap)
            n = buf.size();
        if (n == 0)
            return false;
        *frame = buf.left(n);
        *sent = first;
        buf.remove(0, n);
        first = last;
        return true;
    }

    std::optional<Clock::time_point> deadline(Clock::duration gap) const
    {
        if (buf.isEmpty())
            return std::nullopt;
        return last + gap;
    }
};

} // namespace

struct SimulatedDrive::Impl
{
    // --- fixed after construction
    Clock::duration charTime{0};
    Clock::duration gap{5ms};
    QString error;
    bool running = false;

    // --- shared, under mutex
    mutable std::mutex mutex;
    std::condition_variable lineChanged;
    modbus_mapping_t* map = nullptr;
    QList<std::pair<int, int>> invalidRanges; // register numbers, inclusive
    int forcedException = 0;
    bool forcedPersistent = false;
    struct RefusedWrite
    {
        int registerNumber;
        quint16 value;
        int code;
    };
    QList<RefusedWrite> refusedWrites;
    std::deque<Fault> queuedFaults;
    std::deque<std::pair<int, Fault>> functionFaults; // (function, fault), see queueFaultFor()
    std::vector<Fault> faultPattern;
    size_t nextPatternFault = 0;
    std::vector<Clock::duration> replyDelays;
    size_t nextDelay = 0;
    std::deque<Clock::duration> onceDelays;
    std::map<int, Clock::duration> functionDelays;
    bool inTurn = false;
    bool echo = false;
    EchoOptions echoOptions;
    int unechoedSoFar = 0;       // frames not echoed since the echo was set
    bool firstEchoDone = false;
    std::mt19937 strayChoice;    // which echoes get stray bytes before them
    int dropNext = 0;            // requests still to drop before the rest
    std::set<int> dropFunctions; // every request of these functions is dropped
    std::vector<bool> dropPattern;
    size_t nextDrop = 0;
    std::vector<Frame> log;
    QString portPath;
    bool lineIsOpen = false;
    bool closeRequested = false;
    PtyLine pendingLine; // a new line for the relay to take over
    std::atomic<int> node{1};
    std::atomic<bool> stop{false};

    // --- relay thread
    PtyLine line;
    PtyLine serverLine;
    WakePipe relayWake;
    struct OutByte
    {
        char byte;
        Clock::time_point due;
        std::shared_ptr<Frame> completes; // set on a frame's last byte
        bool lost;                        // takes its time on the line but reaches nobody
        // The request the byte's frame is (to the drive), or answers (to
        // the master), numbered from 1 as the relay took them; 0: none.
        int request;
    };
    struct Lane
    {
        std::deque<OutByte> queue;
        Clock::time_point freeAt;
    };
    Lane toServer;
    Lane toMaster;
    Clock::time_point driveFreeAt; // a drive taking requests in turn: its last reply has gone
    // Requests taken from the master so far, whatever became of them.
    int requestsTaken = 0;
    // The drive reads one request at a time: frames handed to the server,
    // and those it was done with (answered or dropped); the next goes to it
    // only when these are equal, so that a broken frame it drops never
    // takes the next one with it. A frame written in part is finished first.
    int serverGiven = 0;
    std::atomic<int> serverDone{0};
    bool serverMidFrame = false;
    // Under the mutex: the requests handed to the server and not yet read
    // by it, and those it answered whose replies the relay has not framed.
    std::deque<int> atServer;
    std::deque<int> answering;
    Assembler fromMaster;
    Assembler fromServer;
    std::optional<Frame> repeat; // a reply given twice, to go out again behind the next request
    std::thread relay;

    // --- server thread
    modbus_t* ctx = nullptr;
    WakePipe serverWake;
    std::thread server;

    bool start(const Options& options);
    void shutdown();

    void relayLoop();
    void takeLineCommands();
    void closeLineNow();
    void schedule(Lane& lane, const QByteArray& bytes, Clock::time_point start,
                  std::shared_ptr<Frame> frame, bool wholeFrame, bool lost = false, int request = 0);
    // The server still reads the frame it was handed last: the next waits.
    bool serverBusy() const { return serverDone.load() < serverGiven; }
    bool heldForServer(const Lane& lane) const;
    void deliver(Lane& lane, int fd, Clock::time_point now);
    // Logs the frame; its index in the log.
    size_t complete(const std::shared_ptr<Frame>& frame, Clock::time_point when, int request = 0);
    // Bytes of the master not yet framed, or still unread on its line.
    bool masterSpeaking() const;
    void passRequest(const QByteArray& bytes, Clock::time_point sent);
    void passReply(const QByteArray& bytes, Clock::time_point sent, Clock::time_point now);
    Fault takeFault(int function);
    // What comes back of a frame the master sent: stray bytes, then the
    // frame's bytes [from, to); nothing when the adapter does not echo it.
    struct EchoCut
    {
        QByteArray stray;
        qsizetype from = 0;
        qsizetype to = 0;
    };
    std::optional<EchoCut> takeEcho(qsizetype frameSize, int function);
    void scheduleEcho(const QByteArray& bytes, const EchoCut& cut, Clock::time_point sent);
    bool takeDrop(int function);
    Clock::duration takeDelay(int function);

    void serverLoop();
    void answer(const uint8_t* query, int length, int request);
    bool touchesInvalid(int firstRegister, int count) const;
    // The exception code of a refused write the query is, or 0.
    int refusedWrite(const uint8_t* query, int length) const;
};

// ---------------------------------------------------------------- set-up

bool SimulatedDrive::Impl::start(const Options& options)
{
    int baud = 0;
    char parity = 'N';
    int dataBits = 8;
    QString stopBits;
    if (!CMSComm::ParseSettings(options.settings, &baud, &parity, &dataBits, &stopBits)) {
        error = QStringLiteral("invalid line settings \"%1\"").arg(options.settings);
        return false;
    }
    if (options.nodeAddress < 1 || options.nodeAddress > 247) {
        error = QStringLiteral("node address %1 is outside 1 to 247").arg(options.nodeAddress);
        return false;
    }
    node = options.nodeAddress;
    if (options.pacing) {
        const double bits = bitsPerChar(options.settings);
        charTime = std::chrono::nanoseconds(std::llround(bits * 1e9 / baud));
    }
    gap = std::max<Clock::duration>(5ms, 4 * charTime);

    if (!relayWake.open() || !serverWake.open()) {
        error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!line.open(&error) || !serverLine.open(&error))
        return false;
    portPath = line.path;
    lineIsOpen = true;

    map = modbus_mapping_new_start_address(0, 0, 0, 0, 0, kRegisterCount, 0, 0);
    if (!map) {
        error = QStringLiteral("modbus_mapping_new: %1").arg(QString::fromLocal8Bit(modbus_strerror(errno)));
        return false;
    }
    // The pseudo-terminal ignores these; they only keep the server's view consistent.
    const char serverParity = (parity == 'E' || parity == 'O') ? parity : 'N';
    const int serverStop = stopBits == QLatin1String("1") ? 1 : 2;
    ctx = modbus_new_rtu(serverLine.path.toLocal8Bit().constData(), baud, serverParity, dataBits, serverStop);
    if (!ctx) {
        error = QStringLiteral("modbus_new_rtu: %1").arg(QString::fromLocal8Bit(modbus_strerror(errno)));
        return false;
    }
    modbus_set_slave(ctx, options.nodeAddress);
    const auto byteTimeout = std::max<Clock::duration>(kServerTimeout, 4 * charTime);
    const auto us = [](Clock::duration d) {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
    };
    modbus_set_response_timeout(ctx, 0, us(kServerTimeout));
    modbus_set_byte_timeout(ctx, us(byteTimeout) / 1000000, us(byteTimeout) % 1000000);
    if (modbus_connect(ctx) != 0) {
        error = QStringLiteral("modbus_connect %1: %2")
                    .arg(serverLine.path, QString::fromLocal8Bit(modbus_strerror(errno)));
        modbus_free(ctx);
        ctx = nullptr;
        return false;
    }

    const auto now = Clock::now();
    toServer.freeAt = now;
    toMaster.freeAt = now;
    server = std::thread([this] { serverLoop(); });
    relay = std::thread([this] { relayLoop(); });
    return true;
}

void SimulatedDrive::Impl::shutdown()
{
    stop = true;
    if (server.joinable()) {
        serverWake.wake();
        server.join();
    }
    if (relay.joinable()) {
        relayWake.wake();
        relay.join();
    }
    if (ctx) {
        modbus_close(ctx);
        modbus_free(ctx);
        ctx = nullptr;
    }
    if (map) {
        modbus_mapping_free(map);
        map = nullptr;
    }
    line.close();
    pendingLine.close();
    serverLine.close();
    relayWake.close();
    serverWake.close();
}

// ---------------------------------------------------------------- relay

void SimulatedDrive::Impl::relayLoop()
{
    char buf[512];
    while (!stop) {
        takeLineCommands();

        // Sleep until a byte is due, a partial frame times out, or something arrives.
        std::optional<Clock::time_point> next;
        const auto earliest = [&](std::optional<Clock::time_point> t) {
            if (t && (!next || *t < *next))
                next = t;
        };
        if (!toServer.queue.empty() && !heldForServer(toServer))
            earliest(toServer.queue.front().due);
        if (!toMaster.queue.empty())
            earliest(toMaster.queue.front().due);
        earliest(fromMaster.deadline(gap));
        earliest(fromServer.deadline(gap));

        pollfd fds[3] = {{relayWake.fds[0], POLLIN, 0}, {serverLine.master, POLLIN, 0}, {line.master, POLLIN, 0}};
        const nfds_t count = line.isOpen() ? 3 : 2;
        timespec timeout{};
        timespec* pTimeout = nullptr;
        if (next) {
            const auto wait = std::max<Clock::duration>(Clock::duration::zero(), *next - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000);
            pTimeout = &timeout;
        }
        const int ready = ::ppoll(fds, count, pTimeout, nullptr);
        if (ready < 0 && errno != EINTR)
            break;
        if (stop)
            break;
        auto now = Clock::now();
        if (ready > 0) {
            if (fds[0].revents)
                relayWake.drain();
            if (fds[1].revents & POLLIN) {
                const ssize_t n = ::read(serverLine.master, buf, sizeof buf);
                if (n > 0)
                    fromServer.append(buf, n, now);
            }
            if (count == 3 && (fds[2].revents & POLLIN)) {
                const ssize_t n = ::read(line.master, buf, sizeof buf);
                if (n > 0)
                    fromMaster.append(buf, n, now);
            }
            // A hang-up without data cannot happen while the slave is held;
            // do not spin on it if it does.
            const short hup = POLLHUP | POLLERR;
            if (((fds[1].revents & hup) && !(fds[1].revents & POLLIN))
                || (count == 3 && (fds[2].revents & hup) && !(fds[2].revents & POLLIN)))
                std::this_thread::sleep_for(1ms);
        }

        QByteArray frame;
        Clock::time_point sent;
        while (fromMaster.take(requestLength, now, gap, &frame, &sent))
            passRequest(frame, sent);
        while (fromServer.take(replyLength, now, gap, &frame, &sent))
            passReply(frame, sent, now);

        now = Clock::now();
        deliver(toServer, serverLine.master, now);
        deliver(toMaster, line.master, now);
    }
}

void SimulatedDrive::Impl::takeLineCommands()
{
    std::lock_guard lock(mutex);
    if (closeRequested) {
        closeRequested = false;
        line.close();
        lineIsOpen = false;
        lineChanged.notify_all();
    }
    if (pendingLine.isOpen()) {
        line.close();
        line = pendingLine;
        pendingLine = PtyLine();
        fromMaster = Assembler();
        toMaster.queue.clear();
        lineIsOpen = true;
        lineChanged.notify_all();
    }
}

void SimulatedDrive::Impl::closeLineNow()
{
    std::lock_guard lock(mutex);
    line.close();
    lineIsOpen = false;
    lineChanged.notify_all();
}

void SimulatedDrive::Impl::schedule(Lane& lane, const QByteArray& bytes, Clock::time_point start,
                                    std::shared_ptr<Frame> frame, bool wholeFrame, bool lost, int request)
{
    const Clock::time_point begin = std::max(start, lane.freeAt);
    const Clock::time_point end = begin + bytes.size() * charTime;
    if (frame)
        frame->due = end;
    Clock::time_point t = begin;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        t += charTime;
        lane.queue.push_back(
            {bytes[i], wholeFrame ? end : t, i + 1 == bytes.size() ? frame : nullptr, lost, request});
    }
    lane.freeAt = end;
}

bool SimulatedDrive::Impl::heldForServer(const Lane& lane) const
{
    return &lane == &toServer && !lane.queue.empty() && !lane.queue.front().lost && !serverMidFrame
           && serverBusy();
}

bool SimulatedDrive::Impl::masterSpeaking() const
{
    if (!fromMaster.buf.isEmpty())
        return true;
    int waiting = 0;
    return line.isOpen() && ::ioctl(line.master, FIONREAD, &waiting) == 0 && waiting > 0;
}

void SimulatedDrive::Impl::deliver(Lane& lane, int fd, Clock::time_point now)
{
    const bool toTheServer = &lane == &toServer;
    while (!lane.queue.empty() && lane.queue.front().due <= now && !heldForServer(lane)) {
        // A run of due bytes that all reach the receiver, or all go nowhere
        // (a closed line swallows what is sent to it). The server gets one
        // frame at a time.
        const bool lost = fd < 0 || lane.queue.front().lost;
        QByteArray chunk;
        for (const OutByte& b : lane.queue) {
            if (b.due > now || (fd < 0 || b.lost) != lost)
                break;
            chunk.append(b.byte);
            if (toTheServer && b.completes)
                break;
        }
        // The frames this run ends go into the log before their bytes reach
        // the receiver: a test that has seen a reply arrive finds it logged.
        std::vector<size_t> logged;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            OutByte& b = lane.queue[static_cast<size_t>(i)];
            if (std::shared_ptr<Frame> frame = std::move(b.completes))
                logged.push_back(complete(frame, now, b.request));
        }
        if (toTheServer && !lost && !serverMidFrame) {
            std::lock_guard lock(mutex);
            atServer.push_back(lane.queue.front().request);
            ++serverGiven;
        }
        qsizetype done = chunk.size();
        if (!lost) {
            const ssize_t n = ::write(fd, chunk.constData(), chunk.size());
            done = n < 0 ? (errno == EAGAIN || errno == EINTR ? 0 : chunk.size()) : n;
        }
        if (toTheServer && !lost)
            serverMidFrame = done < chunk.size();
        // A master that speaks right after a reply reached it had sent
        // before it came: it waits the quiet delay after a reply it has.
        if (!toTheServer && !lost && done > 0 && !logged.empty() && masterSpeaking()) {
            std::lock_guard lock(mutex);
            for (const size_t at : logged) {
                if (at < log.size() && !log[at].isRequest && !log[at].bytes.isEmpty())
                    log[at].overtaken = true;
            }
        }
        for (qsizetype i = 0; i < done; ++i)
            lane.queue.pop_front();
        if (done < chunk.size()) {
            std::this_thread::sleep_for(200us); // the receiver's buffer is full
            break;
        }
    }
}

size_t SimulatedDrive::Impl::complete(const std::shared_ptr<Frame>& frame, Clock::time_point when, int request)
{
    frame->delivered = when;
    // A reply whose request the master has sent on from: later requests
    // taken, or bytes of one on their way.
    if (!frame->isRequest && !frame->bytes.isEmpty())
        frame->overtaken = (request > 0 && requestsTaken > request) || masterSpeaking();
    std::lock_guard lock(mutex);
    log.push_back(*frame);
    return log.size() - 1;
}

void SimulatedDrive::Impl::passRequest(const QByteArray& bytes, Clock::time_point sent)
{
    auto frame = std::make_shared<Frame>();
    frame->isRequest = true;
    frame->bytes = bytes;
    frame->original = bytes;
    frame->sent = sent;
    const int number = ++requestsTaken;
    frame->request = number;
    int unread = 0;
    frame->unreadAtMaster = line.isOpen() && ::ioctl(line.heldSlave, FIONREAD, &unread) == 0 && unread > 0;
    // A frame for another node never reaches the server: the drive ignores
    // it, as on a real bus. (libmodbus, having seen one, would also drop the
    // next frame as that node's reply, which no other node sends here.)
    const int address = bytes.isEmpty() ? -1 : static_cast<quint8>(bytes[0]);
    const bool forUs = address == node || address == MODBUS_BROADCAST_ADDRESS;
    // A request spoiled on the way takes its time on the line like any
    // other, but the drive never gets it.
    frame->dropped = forUs && takeDrop(bytes.size() >= 2 ? static_cast<quint8>(bytes[1]) : -1);
    // A two-wire adapter hears its own frame as it goes out, whatever
    // becomes of it at the drive.
    const std::optional<EchoCut> echoCut =
        takeEcho(bytes.size(), bytes.size() >= 2 ? static_cast<quint8>(bytes[1]) : -1);
    if (echoCut)
        frame->echoed = echoCut->stray + bytes.mid(echoCut->from, echoCut->to - echoCut->from);
    // The server gets the frame in one piece when its last byte is through:
    // it could not act on it earlier, and a server starved of CPU for a
    // moment must not see a gap inside a frame that the line never had.
    schedule(toServer, bytes, sent, frame, true, !forUs || frame->dropped, number);
    if (echoCut)
        scheduleEcho(bytes, *echoCut, sent);
    // A reply given twice goes out again once the drive has this request,
    // behind its echo and ahead of its reply (made only once the server has
    // the request).
    if (repeat && forUs && !frame->dropped) {
        auto again = std::make_shared<Frame>(*repeat);
        repeat.reset();
        again->sent = std::max(toServer.freeAt, toMaster.freeAt);
        schedule(toMaster, again->bytes, again->sent, again, false);
    }
}

void SimulatedDrive::Impl::scheduleEcho(const QByteArray& bytes, const EchoCut& cut, Clock::time_point sent)
{
    // The bytes cut from either end still take their time on the line, so
    // what comes back keeps its place against the frame and the reply.
    const QByteArray parts[] = {cut.stray, bytes.left(cut.from), bytes.mid(cut.from, cut.to - cut.from),
                                bytes.mid(cut.to)};
    const bool lost[] = {false, true, false, true};
    for (int i = 0; i < 4; ++i) {
        if (!parts[i].isEmpty())
            schedule(toMaster, parts[i], sent, nullptr, false, lost[i]);
    }
}

std::optional<SimulatedDrive::Impl::EchoCut> SimulatedDrive::Impl::takeEcho(qsizetype frameSize, int function)
{
    std::lock_guard lock(mutex);
    if (!echo)
        return std::nullopt;
    if (function == 0x06 && !echoOptions.singleWritesEchoed)
        return std::nullopt;
    if (unechoedSoFar < echoOptions.unechoedFrames) {
        ++unechoedSoFar;
        return std::nullopt;
    }
    const bool first = !firstEchoDone;
    firstEchoDone = true;
    EchoCut cut;
    cut.to = frameSize;
    if (first)
        cut.from = std::clamp<qsizetype>(echoOptions.firstEchoHeadCut, 0, frameSize);
    if (echoOptions.shortTo > 0 && (first || echoOptions.shortEvery))
        cut.to = std::min<qsizetype>(cut.to, echoOptions.shortTo);
    cut.to = std::max(cut.to, cut.from);
    // The sequence is mt19937's, fixed by the standard: the same seed picks
    // the same echoes everywhere.
    if (!echoOptions.stray.isEmpty() && static_cast<int>(strayChoice() % 100) < echoOptions.strayPercent)
        cut.stray = echoOptions.stray;
    return cut;
}

bool SimulatedDrive::Impl::takeDrop(int function)
{
    std::lock_guard lock(mutex);
    if (dropNext > 0) {
        --dropNext;
        return true;
    }
    if (dropFunctions.count(function) != 0)
        return true;
    if (dropPattern.empty())
        return false;
    const bool drop = dropPattern[nextDrop];
    nextDrop = (nextDrop + 1) % dropPattern.size();
    return drop;
}

SimulatedDrive::Fault SimulatedDrive::Impl::takeFault(int function)
{
    std::lock_guard lock(mutex);
    const auto forFunction = std::find_if(functionFaults.begin(), functionFaults.end(),
                                          [function](const auto& f) { return f.first == function; });
    if (forFunction != functionFaults.end()) {
        const Fault f = forFunction->second;
        functionFaults.erase(forFunction);
        return f;
    }
    if (!queuedFaults.empty()) {
        Fault f = queuedFaults.front();
        queuedFaults.pop_front();
        return f;
    }
    if (faultPattern.empty())
        return Fault();
    const Fault f = faultPattern[nextPatternFault % faultPattern.size()];
    nextPatternFault = (nextPatternFault + 1) % faultPattern.size();
    return f;
}

Clock::duration SimulatedDrive::Impl::takeDelay(int function)
{
    std::lock_guard lock(mutex);
    if (!onceDelays.empty()) {
        const Clock::duration delay = onceDelays.front();
        onceDelays.pop_front();
        return delay;
    }
    if (const auto it = functionDelays.find(function); it != functionDelays.end())
        return it->second;
    if (replyDelays.empty())
        return Clock::duration::zero();
    const Clock::duration delay = replyDelays[nextDelay % replyDelays.size()];
    nextDelay = (nextDelay + 1) % replyDelays.size();
    return delay;
}

void SimulatedDrive::Impl::passReply(const QByteArray& bytes, Clock::time_point sent, Clock::time_point now)
{
    const int function = bytes.size() >= 2 ? static_cast<quint8>(bytes[1]) & 0x7F : 0;
    const Fault fault = takeFault(function);
    const Clock::duration delay = takeDelay(function);
    int request = 0;
    {
        std::lock_guard lock(mutex);
        if (!answering.empty()) {
            request = answering.front();
            answering.pop_front();
        }
    }
    QByteArray out = bytes;
    switch (fault.kind) {
    case FaultKind::None:
        break;
    case FaultKind::BadCrc:
        if (out.size() >= 2) {
            out[out.size() - 1] = static_cast<char>(out[out.size() - 1] ^ 0xFF);
            out[out.size() - 2] = static_cast<char>(out[out.size() - 2] ^ 0xFF);
        }
        break;
    case FaultKind::Truncated:
        out.chop(std::clamp<qsizetype>(fault.count, 0, out.size()));
        break;
    case FaultKind::ExtraBytes:
        out += fault.bytes;
        break;
    case FaultKind::NoiseBefore:
        out.prepend(fault.bytes);
        break;
    case FaultKind::NoiseThenGap:
        break;  // the noise goes out first, below
    case FaultKind::NoiseInstead:
        out = fault.bytes;
        break;
    case FaultKind::Silence:
        out.clear();
        break;
    case FaultKind::CloseLine:
        out.clear();
        closeLineNow();
        break;
    case FaultKind::Split:
        break;  // the first part goes out first, below
    case FaultKind::OtherNode:
        if (out.size() >= 3) {
            out.chop(2);
            out[0] = static_cast<char>(static_cast<quint8>(out[0]) % 247 + 1);
            out = ModbusFrame::withCrc(out);
        }
        break;
    case FaultKind::SpoiledByte:
        if (fault.count >= 0 && fault.count < out.size())
            out[fault.count] = static_cast<char>(out[fault.count] ^ 0xFF);
        break;
    case FaultKind::Twice:
        break;  // the second copy goes out behind the next request (passRequest)
    }
    auto frame = std::make_shared<Frame>();
    frame->isRequest = false;
    frame->bytes = out;
    frame->original = bytes;
    frame->fault = fault.kind;
    frame->sent = sent;
    frame->held = delay;
    if (fault.kind == FaultKind::Twice) {
        repeat = *frame;
        repeat->repeated = true;
        repeat->held = Clock::duration::zero();
    }
    frame->request = request;
    bool takenInTurn = false;
    {
        std::lock_guard lock(mutex);
        takenInTurn = inTurn;
    }
    Clock::time_point start = (takenInTurn ? std::max(sent, driveFreeAt) : sent) + delay;
    if (fault.kind == FaultKind::NoiseThenGap && !fault.bytes.isEmpty()) {
        schedule(toMaster, fault.bytes, start, nullptr, false);
        start = toMaster.freeAt + fault.gap;
    }
    if (fault.kind == FaultKind::Split && fault.count > 0 && fault.count < out.size()) {
        schedule(toMaster, out.left(fault.count), start, nullptr, false);
        start = toMaster.freeAt + fault.gap;
        out.remove(0, fault.count);
        frame->bytes = bytes;
    }
    if (out.isEmpty()) {
        frame->due = start;
        complete(frame, now, request);
        driveFreeAt = start;
    } else {
        schedule(toMaster, out, start, frame, false, false, request);
        driveFreeAt = toMaster.freeAt;
    }
}

// ---------------------------------------------------------------- server

void SimulatedDrive::Impl::serverLoop()
{
    uint8_t query[MODBUS_RTU_MAX_ADU_LENGTH];
    const int fd = modbus_get_socket(ctx);
    while (!stop) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {serverWake.fds[0], POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR)
            break;
        if (stop)
            break;
        if (ready <= 0)
            continue;
        if (fds[1].revents)
            serverWake.drain();
        if (!(fds[0].revents & POLLIN)) {
            if (fds[0].revents & (POLLHUP | POLLERR))
                std::this_thread::sleep_for(1ms);
            continue;
        }
        modbus_set_slave(ctx, node.load());
        const int length = modbus_receive(ctx, query);
        int request = 0;
        {
            std::lock_guard lock(mutex);
            if (!atServer.empty()) {
                request = atServer.front();
                atServer.pop_front();
            }
        }
        // 0: a request for another node (the relay keeps those away);
        // -1: a broken request (bad CRC, incomplete, unknown layout). A drive
        // says nothing to either, and drops what is left of a broken one.
        if (length > 0)
            answer(query, length, request);
        else if (length < 0)
            modbus_flush(ctx);
        // Done with it: the relay may hand on the next.
        ++serverDone;
        relayWake.wake();
    }
}

bool SimulatedDrive::Impl::touchesInvalid(int firstRegister, int count) const
{
    const int last = firstRegister + count - 1;
    for (const auto& [from, to] : invalidRanges) {
        if (firstRegister <= to && last >= from)
            return true;
    }
    return false;
}

int SimulatedDrive::Impl::refusedWrite(const uint8_t* query, int length) const
{
    const int h = modbus_get_header_length(ctx);
    const int fc = query[h];
    if (length < h + 5 || (fc != MODBUS_FC_WRITE_SINGLE_REGISTER && fc != MODBUS_FC_WRITE_MULTIPLE_REGISTERS))
        return 0;
    auto word = [query](int at) { return quint16((query[at] << 8) | query[at + 1]); };
    const int first = word(h + 1) + 1;
    for (const RefusedWrite& w : refusedWrites) {
        if (fc == MODBUS_FC_WRITE_SINGLE_REGISTER) {
            if (first == w.registerNumber && word(h + 3) == w.value)
                return w.code;
            continue;
        }
        const int count = word(h + 3);
        const int at = w.registerNumber - first;
        if (at >= 0 && at < count && length >= h + 8 + 2 * at && word(h + 6 + 2 * at) == w.value)
            return w.code;
    }
    return 0;
}

void SimulatedDrive::Impl::answer(const uint8_t* query, int length, int request)
{
    const int h = modbus_get_header_length(ctx);
    const bool broadcast = query[0] == MODBUS_BROADCAST_ADDRESS;
    const int fc = query[h];
    std::lock_guard lock(mutex);
    // Every request but a broadcast is answered, one way or another: the
    // relay learns which request the reply answers before its bytes come.
    if (!broadcast)
        answering.push_back(request);
    if (!broadcast && forcedException != 0) {
        modbus_reply_exception(ctx, query, static_cast<unsigned>(forcedException));
        if (!forcedPersistent)
            forcedException = 0;
        return;
    }
    if (const int code = refusedWrite(query, length); code != 0 && !broadcast) {
        modbus_reply_exception(ctx, query, static_cast<unsigned>(code));
        return;
    }
    if (fc != MODBUS_FC_READ_HOLDING_REGISTERS && fc != MODBUS_FC_WRITE_SINGLE_REGISTER
        && fc != MODBUS_FC_WRITE_MULTIPLE_REGISTERS) {
        if (!broadcast)
            modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
        return;
    }
    const int address = (query[h + 1] << 8) | query[h + 2];
    const int count = fc == MODBUS_FC_WRITE_SINGLE_REGISTER ? 1 : ((query[h + 3] << 8) | query[h + 4]);
    const int maxCount = fc == MODBUS_FC_READ_HOLDING_REGISTERS ? MODBUS_MAX_READ_REGISTERS
                                                                 : MODBUS_MAX_WRITE_REGISTERS;
    // A quantity out of bounds is libmodbus's to refuse (exception 03).
    if (count >= 1 && count <= maxCount && touchesInvalid(address + 1, count)) {
        if (!broadcast)
            modbus_reply_exception(ctx, query, MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        return;
    }
    modbus_reply(ctx, query, length, map);
}

// ---------------------------------------------------------------- public

SimulatedDrive::SimulatedDrive()
    : SimulatedDrive(Options())
{
}

SimulatedDrive::SimulatedDrive(const Options& options)
    : d(std::make_unique<Impl>())
{
    d->running = d->start(options);
    if (!d->running)
        d->shutdown();
}

SimulatedDrive::~SimulatedDrive()
{
    d->shutdown();
}

bool SimulatedDrive::isRunning() const
{
    return d->running;
}

QString SimulatedDrive::errorString() const
{
    return d->error;
}

QString SimulatedDrive::portPath() const
{
    std::lock_guard lock(d->mutex);
    return d->portPath;
}

void SimulatedDrive::setNodeAddress(int node)
{
    if (node >= 1 && node <= 247)
        d->node = node;
}

int SimulatedDrive::nodeAddress() const
{
    return d->node;
}

SimulatedDrive::Clock::duration SimulatedDrive::charTime() const
{
    return d->charTime;
}

SimulatedDrive::Clock::duration SimulatedDrive::wireTime(int chars) const
{
    return chars * d->charTime;
}

double SimulatedDrive::bitsPerChar(const QString& settings)
{
    char parity = 'N';
    int dataBits = 8;
    QString stopBits;
    if (!CMSComm::ParseSettings(settings, nullptr, &parity, &dataBits, &stopBits))
        return 0.0;
    const double stop = stopBits == QLatin1String("1.5") ? 1.5 : stopBits.toDouble();
    return 1.0 + dataBits + (parity == 'N' ? 0 : 1) + stop;
}

void SimulatedDrive::setRegister(int registerNumber, int value)
{
    if (registerNumber < 1 || registerNumber > kRegisterCount || !d->map)
        return;
    std::lock_guard lock(d->mutex);
    d->map->tab_registers[registerNumber - 1] = static_cast<uint16_t>(value & 0xFFFF);
}

void SimulatedDrive::setRegisters(int firstRegister, const QList<int>& values)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        setRegister(firstRegister + static_cast<int>(i), values[i]);
}

quint16 SimulatedDrive::registerValue(int registerNumber) const
{
    if (registerNumber < 1 || registerNumber > kRegisterCount || !d->map)
        return 0;
    std::lock_guard lock(d->mutex);
    return d->map->tab_registers[registerNumber - 1];
}

void SimulatedDrive::setInvalidRange(int firstRegister, int lastRegister)
{
    std::lock_guard lock(d->mutex);
    d->invalidRanges.append({std::min(firstRegister, lastRegister), std::max(firstRegister, lastRegister)});
}

void SimulatedDrive::clearInvalidRanges()
{
    std::lock_guard lock(d->mutex);
    d->invalidRanges.clear();
}

void SimulatedDrive::forceException(int code, bool persistent)
{
    if (code < 1 || code >= MODBUS_EXCEPTION_MAX)
        return;
    std::lock_guard lock(d->mutex);
    d->forcedException = code;
    d->forcedPersistent = persistent;
}

void SimulatedDrive::refuseWrite(int registerNumber, int value, int code)
{
    if (code < 1 || code >= MODBUS_EXCEPTION_MAX)
        return;
    std::lock_guard lock(d->mutex);
    d->refusedWrites.append({registerNumber, static_cast<quint16>(value), code});
}

void SimulatedDrive::clearRefusedWrites()
{
    std::lock_guard lock(d->mutex);
    d->refusedWrites.clear();
}

void SimulatedDrive::clearForcedException()
{
    std::lock_guard lock(d->mutex);
    d->forcedException = 0;
    d->forcedPersistent = false;
}

void SimulatedDrive::queueFault(const Fault& fault)
{
    std::lock_guard lock(d->mutex);
    d->queuedFaults.push_back(fault);
}

void SimulatedDrive::setPersistentFault(const Fault& fault)
{
    setFaultPattern({fault});
}

void SimulatedDrive::setFaultPattern(const std::vector<Fault>& faults)
{
    std::lock_guard lock(d->mutex);
    d->faultPattern = faults;
    d->nextPatternFault = 0;
}

void SimulatedDrive::queueFaultFor(int function, const Fault& fault)
{
    std::lock_guard lock(d->mutex);
    d->functionFaults.emplace_back(function, fault);
}

void SimulatedDrive::clearFaults()
{
    std::lock_guard lock(d->mutex);
    d->functionFaults.clear();
    d->queuedFaults.clear();
    d->faultPattern.clear();
    d->nextPatternFault = 0;
}

void SimulatedDrive::setEcho(bool on)
{
    if (on) {
        setEcho(EchoOptions());
        return;
    }
    std::lock_guard lock(d->mutex);
    d->echo = false;
}

void SimulatedDrive::setEcho(const EchoOptions& options)
{
    std::lock_guard lock(d->mutex);
    d->echo = true;
    d->echoOptions = options;
    d->unechoedSoFar = 0;
    d->firstEchoDone = false;
    d->strayChoice.seed(options.straySeed);
}

void SimulatedDrive::dropNextRequest(int count)
{
    std::lock_guard lock(d->mutex);
    d->dropNext += std::max(0, count);
}

void SimulatedDrive::dropRequestsOf(int function)
{
    std::lock_guard lock(d->mutex);
    d->dropFunctions.insert(function);
}

void SimulatedDrive::setRequestDropPattern(const std::vector<bool>& pattern)
{
    std::lock_guard lock(d->mutex);
    d->dropPattern = pattern;
    d->nextDrop = 0;
}

void SimulatedDrive::clearRequestDrops()
{
    std::lock_guard lock(d->mutex);
    d->dropNext = 0;
    d->dropFunctions.clear();
    d->dropPattern.clear();
    d->nextDrop = 0;
}

void SimulatedDrive::setReplyDelay(Clock::duration delay)
{
    setReplyDelays({delay});
}

void SimulatedDrive::setReplyDelays(const std::vector<Clock::duration>& delays)
{
    std::lock_guard lock(d->mutex);
    d->replyDelays = delays;
    d->nextDelay = 0;
}

void SimulatedDrive::delayNextReply(Clock::duration delay)
{
    std::lock_guard lock(d->mutex);
    d->onceDelays.push_back(delay);
}

int SimulatedDrive::queuedReplyDelays() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(d->onceDelays.size());
}

void SimulatedDrive::clearQueuedReplyDelays()
{
    std::lock_guard lock(d->mutex);
    d->onceDelays.clear();
}

void SimulatedDrive::setTakesRequestsInTurn(bool on)
{
    std::lock_guard lock(d->mutex);
    d->inTurn = on;
}

void SimulatedDrive::setReplyDelayFor(int function, Clock::duration delay)
{
    std::lock_guard lock(d->mutex);
    if (delay <= Clock::duration::zero())
        d->functionDelays.erase(function);
    else
        d->functionDelays[function] = delay;
}

void SimulatedDrive::closeLine()
{
    if (!d->running)
        return;
    std::unique_lock lock(d->mutex);
    if (!d->lineIsOpen)
        return;
    d->closeRequested = true;
    d->relayWake.wake();
    d->lineChanged.wait_for(lock, 2s, [this] { return !d->lineIsOpen; });
}

QString SimulatedDrive::restoreLine()
{
    if (!d->running)
        return QString();
    PtyLine fresh;
    QString error;
    if (!fresh.open(&error))
        return QString();
    std::unique_lock lock(d->mutex);
    d->pendingLine.close();
    d->pendingLine = fresh;
    d->portPath = fresh.path;
    d->relayWake.wake();
    d->lineChanged.wait_for(lock, 2s, [this] { return !d->pendingLine.isOpen(); });
    return d->portPath;
}

bool SimulatedDrive::lineOpen() const
{
    std::lock_guard lock(d->mutex);
    return d->lineIsOpen;
}

std::vector<SimulatedDrive::Frame> SimulatedDrive::frames() const
{
    std::lock_guard lock(d->mutex);
    return d->log;
}

std::vector<SimulatedDrive::Frame> SimulatedDrive::requests() const
{
    std::vector<Frame> out;
    std::lock_guard lock(d->mutex);
    std::copy_if(d->log.begin(), d->log.end(), std::back_inserter(out), [](const Frame& f) { return f.isRequest; });
    return out;
}

std::vector<SimulatedDrive::Frame> SimulatedDrive::replies() const
{
    std::vector<Frame> out;
    std::lock_guard lock(d->mutex);
    std::copy_if(d->log.begin(), d->log.end(), std::back_inserter(out), [](const Frame& f) { return !f.isRequest; });
    return out;
}

int SimulatedDrive::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(std::count_if(d->log.begin(), d->log.end(), [](const Frame& f) { return f.isRequest; }));
}

int SimulatedDrive::replyCount() const
{
    std::lock_guard lock(d->mutex);
    return static_cast<int>(std::count_if(d->log.begin(), d->log.end(), [](const Frame& f) { return !f.isRequest; }));
}

void SimulatedDrive::clearLog()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
}
