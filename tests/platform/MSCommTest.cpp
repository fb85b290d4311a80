/*
 * Tests CMSComm, a serial-port control: strict parsing of "baud,parity,data,stop" texts, numbered
 * ports mapped to /dev/ttyS devices, and open failures reported with a kind and a message. Over a
 * pseudo-terminal it also checks sending and receiving, settings applied while the port is open,
 * receive events delivered while a handler runs a nested event loop, and a line-lost event when
 * the far end closes. Pty gives the test the master end of that terminal. waitFor and
 * runModalUntil turn the event loop so the control's notifications arrive.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "platform/MSComm.h"
#include "tests/drive/SpinUntil.h"

namespace {

// A pseudo-terminal whose slave side the control opens by path and whose
// master side the test reads and writes directly.
struct Pty
{
    // master stays -1 and slavePath stays empty when openpty fails, and tests check slavePath
    // before they use the terminal.
    int master = -1;
    QString slavePath;

    Pty()
    {
        int slave = -1;
        char name[128] = {};
        // The slave is set to raw mode so the line discipline neither echoes nor translates bytes.
        // Without it, a control byte such as 0x03 in a frame could be taken as a signal character.
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            termios t{};
            tcgetattr(slave, &t);
            cfmakeraw(&t);
            tcsetattr(slave, TCSANOW, &t);
            ::close(slave);
            slavePath = QString::fromLocal8Bit(name);
            // Non-blocking, so read() returns at once when nothing is waiting instead of stalling
            // the event loop.
            fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        }
    }
    ~Pty() { closeMaster(); }
    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        // Reset to -1 so that the destructor does not close the descriptor a second time after
        // closeMaster.
        master = -1;
    }
    QByteArray read()
    {
        QByteArray out;
        char buf[256];
        ssize_t n;
        // Drains until read returns 0 or -1, which it does with EAGAIN once the buffer is empty.
        while ((n = ::read(master, buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }
    void write(const QByteArray& b) { ASSERT_EQ(::write(master, b.constData(), b.size()), b.size()); }
};

// Gives each pass of the event loop up to 10 ms. The final call to done() lets a condition met
// right at the deadline still count.
bool waitFor(const std::function<bool()>& done, int ms = WAIT_LIMIT_MS)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// A nested event loop, as a message box runs, until done() or ms have passed.
void runModalUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop box;
    QTimer poll;
    // The 5 ms timer checks done() and the single shot caps the wait at ms, so exec returns on
    // whichever comes first.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done())
            box.quit();
    });
    poll.start(5);
    QTimer::singleShot(ms, &box, &QEventLoop::quit);
    box.exec();
}

} // namespace

TEST(MSComm, ParsesSettingsTextsStrictly)
{
    struct Case { const char* text; bool ok; int baud; char parity; int data; const char* stop; };
    // The parity letter is accepted in either case, so "o" gives 'O'. The stop bits stay text
    // because "1.5" is valid. Nine data bits, three stop bits, a missing field and a negative or
    // non-numeric baud are rejected.
    const Case cases[] = {
        {"9600,N,8,1", true, 9600, 'N', 8, "1"},   {"2400,N,8,2", true, 2400, 'N', 8, "2"},
        {"115200,E,7,1", true, 115200, 'E', 7, "1"}, {"300,o,6,2", true, 300, 'O', 6, "2"},
        {"19200,M,8,1.5", true, 19200, 'M', 8, "1.5"}, {"9600,X,8,1", false, 0, 0, 0, ""},
        {"9600,N,9,1", false, 0, 0, 0, ""},          {"9600,N,8", false, 0, 0, 0, ""},
        {"abc,N,8,1", false, 0, 0, 0, ""},           {"9600,N,8,3", false, 0, 0, 0, ""},
        {"-9600,N,8,1", false, 0, 0, 0, ""},         {"", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        int baud = 0, data = 0;
        char parity = 0;
        QString stop;
        EXPECT_EQ(CMSComm::ParseSettings(QString::fromLatin1(c.text), &baud, &parity, &data, &stop), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(baud, c.baud) << c.text;
            EXPECT_EQ(parity, c.parity) << c.text;
            EXPECT_EQ(data, c.data) << c.text;
            EXPECT_EQ(stop, QString::fromLatin1(c.stop)) << c.text;
        }
    }
    CMSComm comm;
    // A rejected text leaves the earlier settings in place, as GetSettings shows.
    EXPECT_TRUE(comm.SetSettings("2400,N,8,2"));
    EXPECT_FALSE(comm.SetSettings("2400,Q,8,2"));
    EXPECT_EQ(comm.GetSettings(), QStringLiteral("2400,N,8,2"));
}

TEST(MSComm, NumberedPortsMapToSerialDevices)
{
    CMSComm comm;
    // Ports count from 1 and devices from 0, so port 3 gives /dev/ttyS2; a name set afterwards
    // replaces it.
    comm.SetCommPort(3);
    EXPECT_EQ(comm.GetPortName(), QStringLiteral("/dev/ttyS2"));
    comm.SetPortName("/dev/ttyUSB0");
    EXPECT_EQ(comm.GetPortName(), QStringLiteral("/dev/ttyUSB0"));
}

TEST(MSComm, AMissingPortIsReportedWithItsReason)
{
    CMSComm comm;
    comm.SetPortName("/dev/does-not-exist-42");
    // The failed open leaves the port closed, so SetOutput then refuses to send.
    EXPECT_FALSE(comm.SetPortOpen(true));
    EXPECT_FALSE(comm.GetPortOpen());
    EXPECT_EQ(comm.LastErrorKind(), CMSComm::OpenError::NotFound);
    EXPECT_TRUE(comm.LastError().contains("/dev/does-not-exist-42"));
    EXPECT_FALSE(comm.SetOutput("\x01"));
}

TEST(MSComm, SendsFramesAndReportsReceivedBytes)
{
    Pty pty;
    ASSERT_FALSE(pty.slavePath.isEmpty());
    CMSComm comm;
    comm.SetPortName(pty.slavePath);
    comm.SetInputMode(1);
    // A receive threshold of 1 raises a receive event as soon as one byte is waiting.
    comm.SetRThreshold(1);
    comm.SetInputLen(0);
    ASSERT_TRUE(comm.SetSettings("9600,N,8,1"));
    ASSERT_TRUE(comm.SetPortOpen(true)) << qPrintable(comm.LastError());
    EXPECT_EQ(comm.port()->baudRate(), 9600);
    EXPECT_EQ(comm.AppliedSettings().parity, 'N');
    EXPECT_EQ(comm.AppliedSettings().stopBits, QStringLiteral("1"));

    // The length is given because the frame holds zero bytes that would end a C string.
    const QByteArray frame("\x01\x03\x1E\x1D\x00\x01\x00\x00", 8);
    ASSERT_TRUE(comm.SetOutput(frame));
    QByteArray seen;
    // The bytes are gathered across reads because they may arrive in several pieces.
    ASSERT_TRUE(waitFor([&] { seen += pty.read(); return seen.size() >= frame.size(); }));
    EXPECT_EQ(seen, frame);

    QByteArray got;
    int events = 0;
    // Connected after the send, and only receive events append input, so got holds just the reply.
    QObject::connect(&comm, &CMSComm::OnComm, [&] {
        ++events;
        if (comm.GetCommEvent() == CMSComm::comEvReceive)
            got += comm.GetInput();
    });
    pty.write(QByteArray("\x01\x03\x02\x00\x25", 5));
    ASSERT_TRUE(waitFor([&] { return got.size() >= 5; }));
    EXPECT_EQ(got, QByteArray("\x01\x03\x02\x00\x25", 5));
    // At least one event, because the five bytes may come in one event or in several.
    EXPECT_GE(events, 1);

    // settings change while open reaches the port
    ASSERT_TRUE(comm.SetSettings("19200,E,7,2"));
    // The new rate reaches the open QSerialPort itself, not only the stored settings.
    EXPECT_EQ(comm.port()->baudRate(), 19200);
    EXPECT_EQ(comm.AppliedSettings().baud, 19200);
    EXPECT_EQ(comm.AppliedSettings().parity, 'E');
    EXPECT_EQ(comm.AppliedSettings().dataBits, 7);
    EXPECT_EQ(comm.AppliedSettings().stopBits, QStringLiteral("2"));
    comm.SetPortOpen(false);
    EXPECT_FALSE(comm.GetPortOpen());
}

// The control open on a pseudo-terminal with a receive event per byte.
class MSCommReceiving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        comm.SetPortName(pty.slavePath);
        comm.SetRThreshold(1);
        ASSERT_TRUE(comm.SetPortOpen(true));
    }
    // pty is declared before comm, so it is built first and destroyed after comm closes the port.
    Pty pty;
    CMSComm comm;
};

TEST_F(MSCommReceiving, BytesKeepArrivingWhileAHandlerRunsAModalLoop)
{
    QByteArray got;
    int depth = 0, maxDepth = 0;
    // depth counts nested handler calls. When 'A' arrives, B is written from a zero timer inside
    // the nested loop, so a maxDepth of 2 means B's event ran within A's handler.
    QObject::connect(&comm, &CMSComm::OnComm, [&] {
        ++depth;
        maxDepth = std::max(maxDepth, depth);
        const QByteArray in = comm.GetInput();
        got += in;
        if (in.startsWith('A')) {
            // as a message box would: a nested loop until the second part is in
            QTimer::singleShot(0, [&] { pty.write("B"); });
            runModalUntil([&] { return got.contains('B'); }, WAIT_LIMIT_MS);
        }
        --depth;
    });
    pty.write("A");
    // depth == 0 waits until the outer handler has returned as well.
    ASSERT_TRUE(waitFor([&] { return got.contains('B') && depth == 0; }));
    EXPECT_EQ(got, QByteArray("AB"));
    EXPECT_EQ(maxDepth, 2) << "the second byte was handled inside the first handler's loop";
}

TEST_F(MSCommReceiving, BytesKeepArrivingWhileABoxRaisedFromAReplyIsUp)
{
    // A box raised from a reply shows from a queued call. A byte that came
    // in while the reply was being handled reaches the handler while the box
    // is up, not only after it has closed.
    // The next byte is on the line as soon as the port has read the first.
    bool sent = false;
    // On the first readyRead this writes B and waits up to a second until the port's descriptor is
    // readable, so B is pending before A is handled. sent limits this to once.
    QObject::connect(comm.port(), &QSerialPort::readyRead, [&] {
        if (sent)
            return;
        sent = true;
        pty.write("B");
        pollfd waiting{comm.port()->handle(), POLLIN, 0};
        ::poll(&waiting, 1, 1000);
    });
    QByteArray got;
    bool boxRaised = false;
    bool boxClosed = false;
    QByteArray seenInBox;
    QObject::connect(&comm, &CMSComm::OnComm, [&] {
        got += comm.GetInput();
        if (boxRaised)
            return;
        boxRaised = true;
        // A queued call runs after OnComm has returned, as a box raised from a reply would.
        // seenInBox records what arrived while that box's loop ran.
        QMetaObject::invokeMethod(
            &comm,
            [&] {
                runModalUntil([&] { return got.contains('B'); }, WAIT_LIMIT_MS);
                seenInBox = got;
                boxClosed = true;
            },
            Qt::QueuedConnection);
    });
    pty.write("A");
    ASSERT_TRUE(waitFor([&] { return boxClosed; }));
    EXPECT_EQ(seenInBox, QByteArray("AB"));
}

TEST(MSComm, ALostLineClosesThePortAndSaysSo)
{
    Pty pty;
    CMSComm comm;
    comm.SetPortName(pty.slavePath);
    comm.SetRThreshold(1);
    ASSERT_TRUE(comm.SetPortOpen(true));
    QList<short> events;
    QObject::connect(&comm, &CMSComm::OnComm, [&] { events.append(comm.GetCommEvent()); });
    // Closing the master hangs up the slave. Exactly one line-lost event is expected, with the
    // port closed and output refused.
    pty.closeMaster();
    ASSERT_TRUE(waitFor([&] { return !comm.GetPortOpen() && !events.isEmpty(); }));
    EXPECT_EQ(events, QList<short>{CMSComm::comEventLineLost});
    EXPECT_TRUE(comm.LastError().contains("lost"));
    EXPECT_FALSE(comm.SetOutput("x"));
}
