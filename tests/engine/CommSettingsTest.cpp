// The settings file and the serial port list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "engine/CommSettings.h"
#include "engine/CountCommNum.h"
#include "tests/engine/FakeHost.h"

namespace {

// The baud rate the edition gives for a file without one: 2400.
constexpr int DEFAULT_BAUD_INDEX = 3;

TEST(CommSettingsFile, MissingFileGivesTheDefaults)
{
    QTemporaryDir dir;
    // Nothing is written into the fresh temporary directory, so the file is missing and each field
    // takes its default.
    const SavedCommSettings s = ReadCommSettings(dir.filePath(QStringLiteral("Save.ini")), DEFAULT_BAUD_INDEX);
    EXPECT_EQ(s.nNodeAddress, 1);
    EXPECT_EQ(s.nPort, 3);
    EXPECT_TRUE(s.strPortPath.isEmpty());
    EXPECT_EQ(s.nBaudRate, 3);
    EXPECT_EQ(s.nParity, 2);
    EXPECT_EQ(s.nDataBits, 0);
    EXPECT_EQ(s.nStopBits, 0);
    CommSettings c;
    GetCommSettings(s.nPort, s.nBaudRate, s.nParity, s.nDataBits, s.nStopBits, c);
    // Index to text, from this test and the next: baud 3 is 2400 and 9 is 115200, parity 2 is N
    // and 1 is E, data bits 0 is 8 and 1 is 7, stop bits 0 is 2 and 1 is 1.
    EXPECT_EQ(CommSettingsText(c), QStringLiteral("2400,N,8,2"));
    // With no stored path the device comes from the port number, one lower: COM3 maps to
    // /dev/ttyS2, just as COM4 maps to /dev/ttyS3 in the next test.
    EXPECT_EQ(PortDevicePath(s.nPort, s.strPortPath), QStringLiteral("/dev/ttyS2"));
}

TEST(CommSettingsFile, ReadsAFileOfTheWindowsProgram)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Save.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section header and lower-case keys, with CRLF line ends, are the layout the reader must
    // accept.
    f.write("[Save Modbus COM Settings]\r\nnodeaddress=5\r\nport=4\r\nbaudrate=9\r\nparitybits=1\r\n"
            "databits=1\r\nstopbits=1\r\n");
    f.close();
    const SavedCommSettings s = ReadCommSettings(file, DEFAULT_BAUD_INDEX);
    EXPECT_EQ(s.nNodeAddress, 5);
    EXPECT_EQ(s.nPort, 4);
    CommSettings c;
    GetCommSettings(s.nPort, s.nBaudRate, s.nParity, s.nDataBits, s.nStopBits, c);
    EXPECT_EQ(CommSettingsText(c), QStringLiteral("115200,E,7,1"));
    EXPECT_EQ(PortDevicePath(s.nPort, s.strPortPath), QStringLiteral("/dev/ttyS3"));
}

TEST(CommSettingsFile, WritesAndReadsBack)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Save.ini"));
    SavedCommSettings s;
    s.nNodeAddress = 247;
    s.nPort = 29;
    s.strPortPath = QStringLiteral("/dev/ttyUSB0");
    s.nBaudRate = 5;
    s.nParity = 0;
    s.nDataBits = 2;
    s.nStopBits = 1;
    QString error;
    // Both writers target the same file, so reading back every field shows that the port write
    // keeps the node address written before it.
    ASSERT_TRUE(WriteNodeAddress(s.nNodeAddress, &error, file)) << qPrintable(error);
    ASSERT_TRUE(WritePortSettings(s, &error, file)) << qPrintable(error);
    const SavedCommSettings r = ReadCommSettings(file, DEFAULT_BAUD_INDEX);
    EXPECT_EQ(r.nNodeAddress, 247);
    EXPECT_EQ(r.nPort, 29);
    EXPECT_EQ(r.strPortPath, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(r.nBaudRate, 5);
    EXPECT_EQ(r.nParity, 0);
    EXPECT_EQ(r.nDataBits, 2);
    EXPECT_EQ(r.nStopBits, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // The raw text is checked too, so the keys on disk keep the spelling the reader looks for.
    EXPECT_TRUE(text.contains("nodeaddress=247")) << text.constData();
    EXPECT_TRUE(text.contains("port=29")) << text.constData();
}

TEST(CommSettingsFile, AFailedWriteIsReported)
{
    QTemporaryDir dir;
    QString error;
    // The parent directories do not exist, so the file cannot be created; the write must return
    // false and fill the message.
    EXPECT_FALSE(WriteNodeAddress(9, &error, dir.filePath(QStringLiteral("no/such/dir/Save.ini"))));
    EXPECT_FALSE(error.isEmpty());
    SavedCommSettings s;
    // Cleared so the second check cannot pass on the message left by the first write.
    error.clear();
    EXPECT_FALSE(WritePortSettings(s, &error, dir.filePath(QStringLiteral("no/such/dir/Save.ini"))));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CommSettingsFile, UnusableValuesAreReplacedByTheDefaultAndListed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Save.ini"));
    const struct
    {
        const char* line;
        const char* key;  // the key replaced, or nullptr
        int used;
    } cases[] = {
        {"nodeaddress=4294967298", "nodeaddress", 1},  // never wrapped to node 2
        {"nodeaddress=-2147483648", "nodeaddress", 1},
        {"nodeaddress=0", "nodeaddress", 1},
        {"nodeaddress=248", "nodeaddress", 1},
        {"nodeaddress=5x", "nodeaddress", 1},
        {"nodeaddress=247", nullptr, 247},
        {"nodeaddress=", nullptr, 1},  // empty: missing, the default without a word
        {"port=0", "port", 3},
        {"port=257", "port", 3},
        {"port=COM4", "port", 3},
        {"port=256", nullptr, 256},
        {"baudrate=10", "baudrate", 3},
        {"baudrate=-1", "baudrate", 3},
        {"baudrate=9", nullptr, 9},
        {"paritybits=3", "paritybits", 2},
        {"databits=3", "databits", 0},
        {"databits=2", nullptr, 2},
        {"stopbits=2", "stopbits", 0},
        {"stopbits=one", "stopbits", 0},
    };
    // Each case truncates the file and writes one line under the section, so the other five keys
    // are absent and take their defaults without being listed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[Save Modbus COM Settings]\r\n") + c.line + "\r\n");
        f.close();
        QList<ReplacedSetting> replaced;
        const SavedCommSettings s = ReadCommSettings(file, DEFAULT_BAUD_INDEX, &replaced);
        // The key is the text before the first '=', and it picks which field of the read result is
        // compared.
        const QString key = QString::fromLatin1(c.line).section(QLatin1Char('='), 0, 0);
        const int values[] = {s.nNodeAddress, s.nPort, s.nBaudRate, s.nParity, s.nDataBits, s.nStopBits};
        // This order must match the values array above, since the key's position in this list
        // selects the field.
        const QStringList keys = {"nodeaddress", "port", "baudrate", "paritybits", "databits", "stopbits"};
        EXPECT_EQ(values[keys.indexOf(key)], c.used);
        if (!c.key) {
            EXPECT_TRUE(replaced.isEmpty());
            continue;
        }
        ASSERT_EQ(replaced.size(), 1);
        EXPECT_EQ(replaced[0].key, QLatin1String(c.key));
        // The stored text is everything after the first '=', kept as written, such as "5x" or
        // "COM4".
        EXPECT_EQ(replaced[0].stored, QString::fromLatin1(c.line).section(QLatin1Char('='), 1));
        EXPECT_EQ(replaced[0].nUsed, c.used);
    }
}

TEST(CommSettingsFile, TheMessageNamesEachReplacedKeyAndTheValueUsed)
{
    // The entries give the key, the stored text, the lowest and highest allowed values and the
    // value used; "from 1 to 247: 1 is used" and "from 0 to 9: 3 is used" bear out that order.
    const QList<ReplacedSetting> replaced = {
        {QStringLiteral("nodeaddress"), QStringLiteral("4294967298"), 1, 247, 1, QString()},
        // Place markers in the file's text are shown as they stand.
        {QStringLiteral("baudrate"), QStringLiteral("%1%3") + QString(40, QLatin1Char('7')), 0, 9, 3, QString()},
    };
    const QString english = ReplacedSettingsMessage(replaced, QStringLiteral("/tmp/work/Save.ini"), QStringLiteral("English"));
    EXPECT_TRUE(english.contains(QLatin1String("/tmp/work/Save.ini"))) << qPrintable(english);
    EXPECT_TRUE(english.contains(QLatin1String("nodeaddress=4294967298 is not an integer from 1 to 247: 1 is used")))
        << qPrintable(english);
    // The markers come through unchanged, so the message must not treat the stored text as a
    // pattern for further substitution.
    EXPECT_TRUE(english.contains(QLatin1String("baudrate=%1%3777"))) << qPrintable(english);
    EXPECT_TRUE(english.contains(QLatin1String("from 0 to 9: 3 is used"))) << qPrintable(english);
    // Forty sevens follow the markers and no run of thirty may remain, so a long stored value is
    // shortened in the message.
    EXPECT_FALSE(english.contains(QString(30, QLatin1Char('7')))) << "a long value is cut";
    const QString chinese = ReplacedSettingsMessage(replaced, QStringLiteral("/tmp/work/Save.ini"), QStringLiteral("中文"));
    // The language text "中文" selects the Chinese wording, while "English" gives the English one.
    EXPECT_TRUE(chinese.contains(QStringLiteral("nodeaddress=4294967298 不是1到247之间的整数，改用 1"))) << qPrintable(chinese);
}

TEST(CommSettingsFile, APortNameThatCannotBeUsedGivesWayToTheNumberedPort)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Save.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Save Modbus COM Settings]\r\nport=4\r\nportname=ttyUSB0\r\n");
    f.close();
    QList<ReplacedSetting> replaced;
    SavedCommSettings s;
    // Only the port settings are read; the stored name is a bare device name rather than an
    // absolute path, so it is refused and the numbered port stands.
    ReadPortSettings(s, file, DEFAULT_BAUD_INDEX, &replaced);
    EXPECT_TRUE(s.strPortPath.isEmpty());
    EXPECT_EQ(PortDevicePath(s.nPort, s.strPortPath), QStringLiteral("/dev/ttyS3"));
    // Only portname is listed: port=4 is valid, and the keys absent from the file take their
    // defaults silently.
    ASSERT_EQ(replaced.size(), 1);
    const QString english = ReplacedSettingsMessage(replaced, file, QStringLiteral("English"));
    EXPECT_TRUE(english.contains(QLatin1String("portname=ttyUSB0 is not a port that can be used: COM4 (/dev/ttyS3) is used")))
        << qPrintable(english);
    const QString chinese = ReplacedSettingsMessage(replaced, file, QStringLiteral("中文"));
    EXPECT_TRUE(chinese.contains(QStringLiteral("portname=ttyUSB0 不是可用的串口，改用 COM4 (/dev/ttyS3)"))) << qPrintable(chinese);
}

TEST(CommSettingsFile, IndexesOutsideTheListsTakeTheDefaults)
{
    CommSettings c;
    // Every index lies outside its list and each falls back on its own default: baud 12 to 2400,
    // parity 7 to N, data bits -1 to 8, stop bits 5 to 2.
    GetCommSettings(1, 12, 7, -1, 5, c);
    EXPECT_EQ(CommSettingsText(c), QStringLiteral("2400,N,8,2"));
    GetCommSettings(1, 9, 1, 2, 1, c);
    // Data bits index 2 is 6 bits, the entry after 8 and 7.
    EXPECT_EQ(CommSettingsText(c), QStringLiteral("115200,E,6,1"));
}

TEST(CommSettingsFile, TypedPortsAreParsedStrictly)
{
    // Accepted forms: COMn in any case, trimmed, for n from 1 to 256, or an absolute path that is
    // a device or does not exist yet; /dev/ttySn also sets COM n+1 while n is at most 255. Files,
    // directories, control characters and relative names are refused.
    const struct
    {
        const char* text;
        bool ok;
        int port;
        const char* path;
    } cases[] = {
        {"COM3", true, 3, ""},
        {"com12", true, 12, ""},
        {" COM256 ", true, 256, ""},
        {"COM257", false, 0, ""},
        {"COM0", false, 0, ""},
        {"COM3x", false, 0, ""},
        {"COM 3", false, 0, ""},
        {"/dev/ttyUSB0", true, 0, "/dev/ttyUSB0"},
        {"/dev/ttyS4", true, 5, "/dev/ttyS4"},
        {"/dev/ttyS255", true, 256, "/dev/ttyS255"},
        {"/dev/ttyS256", true, 0, "/dev/ttyS256"},  // no COM number: the stored one stays
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", true, 0, "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"/dev/null", true, 0, "/dev/null"},                      // a device
        {"/home/用户/串口", true, 0, "/home/用户/串口"},          // nothing there yet
        {" /dev/tty USB0 ", true, 0, "/dev/tty USB0"},           // a blank inside a name is no fault
        {"/dev/../etc/passwd", false, 0, ""},                     // a file
        {"/dev", false, 0, ""},                                   // a directory
        {"/dev/ttyUSB0\x1b", false, 0, ""},
        {"/dev/tty\tUSB0", false, 0, ""},
        {"ttyUSB0", false, 0, ""},
        {"./ttyUSB0", false, 0, ""},
        {"", false, 0, ""},
    };
    // Port and path are compared only when the text is accepted; a refused text leaves them
    // unchecked.
    for (const auto& c : cases) {
        int port = 0;
        QString path;
        EXPECT_EQ(ParsePortText(QString::fromUtf8(c.text), &port, &path), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.text;
            EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.text;
        }
    }
    // The settings file keeps 255 characters of a path.
    int port = 0;
    QString path;
    // A path of exactly MAX_PORT_PATH characters, the slash included, is accepted; one character
    // more is refused.
    EXPECT_TRUE(ParsePortText(QLatin1Char('/') + QString(MAX_PORT_PATH - 1, QLatin1Char('a')), &port, &path));
    EXPECT_FALSE(ParsePortText(QLatin1Char('/') + QString(MAX_PORT_PATH, QLatin1Char('a')), &port, &path));
}

TEST(PortList, PortNumbersAreReadStrictly)
{
    const struct
    {
        const char* name;
        const char* friendly;
        int number;
    } cases[] = {
        {"COM3", "", 3},
        {"", "Communications Port (COM3)", 3},
        {"", "USB Serial Port (COM12)", 12},
        {"", "USB Serial Port (COM123)", 123},
        {"ttyS0", "ttyS0", 1},
        {"ttyS31", "", 32},
        {"ttyUSB0", "FT232R USB UART (ttyUSB0)", -1},
        {"ttyACM1", "ttyACM1", -1},
        {"", "Port (COMx)", -1},
        {"", "COM3", -1},
        {"", "Port (COM3) ", -1},
    };
    // The cases show the rules: a name COMn gives n, a friendly name ending in "(COMn)" gives n,
    // ttySn gives n+1, and any other name, a missing bracket or text after the bracket gives -1.
    for (const auto& c : cases) {
        SerialPortInfo p;
        p.strPortName = QString::fromUtf8(c.name);
        p.strFriendlyName = QString::fromUtf8(c.friendly);
        EXPECT_EQ(PortNumberOf(p), c.number) << c.name << " " << c.friendly;
    }
}

TEST(PortList, ListsOnlyTheSystemsSerialDevices)
{
    QList<SerialPortInfo> ports;
    EnumerateSerialPorts(ports);
    // On a machine with no serial devices the list is empty and the loop checks nothing.
    for (const SerialPortInfo& p : ports) {
        EXPECT_TRUE(p.strPortName.startsWith(QLatin1String("ttyS")) ||
                    p.strPortName.startsWith(QLatin1String("ttyUSB")) ||
                    p.strPortName.startsWith(QLatin1String("ttyACM")))
            << qPrintable(p.strPortName);
        EXPECT_EQ(p.strDevicePath, QStringLiteral("/dev/") + p.strPortName);
        EXPECT_FALSE(p.strFriendlyName.isEmpty());
        // The description must not contain " (", so no bracketed suffix is appended to it.
        EXPECT_FALSE(p.strDescription.contains(QLatin1String(" (")));
    }
}

// A pseudo-terminal: its slave side stands for a serial device that no
// list shows.
struct Pty
{
    int master = -1;
    int slave = -1;
    // openpty writes the slave device's path into this buffer, which path() then returns.
    char name[128] = {};
    bool open() { return openpty(&master, &slave, name, nullptr, nullptr) == 0; }
    QString path() const { return QString::fromLocal8Bit(name); }
    void closeSlave()
    {
        ::close(slave);
        // Set to -1 so the destructor does not close the descriptor a second time.
        slave = -1;
    }
    ~Pty()
    {
        // Only descriptors still open are closed.
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
};

TEST(PortList, ATypedDevicePathCountsWhenTheDeviceExists)
{
    FakeHost host;
    {
        Pty pty;
        ASSERT_TRUE(pty.open());
        // Cleared before each call so the 1 seen afterwards comes from that call alone.
        host.frame.m_bPortFound = 0;
        // The pty is in no system list, so only the typed path passed with port 3 can set the
        // flag.
        RefreshComPortList(host.frame, 3, pty.path());
        EXPECT_EQ(host.frame.m_bPortFound, 1);
        // The name and number lists stay the same length, one number per name.
        EXPECT_EQ(host.frame.m_strPortName.size(), host.frame.m_nPortNumber.size());
        // Held by another program: present all the same (opening it to go
        // online then says it is busy).
        ASSERT_EQ(::ioctl(pty.slave, TIOCEXCL), 0);
        host.frame.m_bPortFound = 0;
        RefreshComPortList(host.frame, 3, pty.path());
        EXPECT_EQ(host.frame.m_bPortFound, 1);
    }

    host.frame.m_bPortFound = 0;
    // The pty is closed by now, and a path with no device behind it leaves the flag at 0.
    RefreshComPortList(host.frame, 3, QStringLiteral("/dev/ttyDOESNOTEXIST"));
    EXPECT_EQ(host.frame.m_bPortFound, 0);
    // The flag is never cleared here.
    host.frame.m_bPortFound = 1;
    // Called with port 250 and no path: whatever is found, an earlier 1 stays.
    RefreshComPortList(host.frame, 250);
    EXPECT_EQ(host.frame.m_bPortFound, 1);
}

// Opening a serial device raises its modem lines, which resets or disturbs
// what hangs on it: finding the ports must open none of them.
TEST(PortList, ListingOpensNoDevice)
{
    FakeHost host;
    Pty pty;
    ASSERT_TRUE(pty.open());
    // Only the master stays open; the path still names the slave device.
    pty.closeSlave();
    const QString typed = pty.path();

    // Every open of the listed devices and of the typed one is noted.
    const int watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    QList<SerialPortInfo> ports;
    // This first listing runs before any watch exists and only collects the paths to watch.
    EnumerateSerialPorts(ports);
    QStringList watched{typed};
    for (const SerialPortInfo& p : ports)
        watched << p.strDevicePath;
    for (const QString& path : watched)
        inotify_add_watch(watcher, path.toLocal8Bit().constData(), IN_OPEN);

    // Listing again under the watches checks that enumeration itself opens nothing.
    EnumerateSerialPorts(ports);
    RefreshComPortList(host.frame, 1);
    RefreshComPortList(host.frame, 3, typed);
    // Each listed device is also refreshed with its own number and path.
    for (const SerialPortInfo& p : ports)
        RefreshComPortList(host.frame, PortNumberOf(p), p.strDevicePath);
    // The typed pty exists, so at least that call sets the flag.
    EXPECT_EQ(host.frame.m_bPortFound, 1);

    pollfd pfd{watcher, POLLIN, 0};
    // Events queued by any call above are still unread, so a descriptor that becomes readable
    // within 100 ms means some watched device was opened.
    EXPECT_EQ(::poll(&pfd, 1, 100), 0) << "a device was opened; watched: " << qPrintable(watched.join(QLatin1Char(' ')));
    ::close(watcher);
}

} // namespace
