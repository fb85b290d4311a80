// The settings file and the serial port list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <pty.h>
#include <unistd.h>

#include "CommSettings.h"
#include "CountCommNum.h"
#include "FakeHost.h"

namespace {

TEST(CommSettingsFile, MissingFileGivesTheDefaults)
{
    QTemporaryDir dir;
    const SavedCommSettings s = ReadCommSettings(dir.filePath(QStringLiteral("Save.ini")));
    EXPECT_EQ(s.nNodeAddress, 1);
    EXPECT_EQ(s.nPort, 3);
    EXPECT_TRUE(s.strPortPath.isEmpty());
    EXPECT_EQ(s.nBaudRate, 3);
    EXPECT_EQ(s.nParity, 2);
    EXPECT_EQ(s.nDataBits, 0);
    EXPECT_EQ(s.nStopBits, 0);
    CommSettings c;
    GetCommSettings(s.nPort, s.nBaudRate, s.nParity, s.nDataBits, s.nStopBits, c);
    EXPECT_EQ(CommSettingsText(c), QStringLiteral("2400,N,8,2"));
    EXPECT_EQ(PortDevicePath(s.nPort, s.strPortPath), QStringLiteral("/dev/ttyS2"));
}

TEST(CommSettingsFile, ReadsAFileOfTheWindowsProgram)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Save.ini"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Save Modbus COM Settings]\r\nnodeaddress=5\r\nport=4\r\nbaudrate=9\r\nparitybits=1\r\n"
            "databits=1\r\nstopbits=1\r\n");
    f.close();
    const SavedCommSettings s = ReadCommSettings(file);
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
    ASSERT_TRUE(WriteNodeAddress(s.nNodeAddress, &error, file)) << qPrintable(error);
    ASSERT_TRUE(WritePortSettings(s, &error, file)) << qPrintable(error);
    const SavedCommSettings r = ReadCommSettings(file);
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
    EXPECT_TRUE(text.contains("nodeaddress=247")) << text.constData();
    EXPECT_TRUE(text.contains("port=29")) << text.constData();
}

TEST(CommSettingsFile, AFailedWriteIsReported)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(WriteNodeAddress(9, &error, dir.filePath(QStringLiteral("no/such/dir/Save.ini"))));
    EXPECT_FALSE(error.isEmpty());
    SavedCommSettings s;
    error.clear();
    EXPECT_FALSE(WritePortSettings(s, &error, dir.filePath(QStringLiteral("no/such/dir/Save.ini"))));
    EXPECT_FALSE(error.isEmpty());
}

TEST(CommSettingsFile, IndexesOutsideTheListsTakeTheDefaults)
{
    CommSettings c;
    GetCommSettings(1, 12, 7, -1, 5, c);
    EXPECT_EQ(CommSettingsText(c), QStringLiteral("2400,N,8,2"));
    GetCommSettings(1, 9, 1, 2, 1, c);
    EXPECT_EQ(CommSettingsText(c), QStringLiteral("115200,E,6,1"));
}

TEST(CommSettingsFile, TypedPortsAreParsedStrictly)
{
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
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", true, 0, "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"/dev/../etc/passwd", false, 0, ""},
        {"ttyUSB0", false, 0, ""},
        {"", false, 0, ""},
        {"/dev/tty USB0", false, 0, ""},
    };
    for (const auto& c : cases) {
        int port = 0;
        QString path;
        EXPECT_EQ(ParsePortText(QString::fromUtf8(c.text), &port, &path), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(port, c.port) << c.text;
            EXPECT_EQ(path, QString::fromUtf8(c.path)) << c.text;
        }
    }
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
    EnumerateSerialPorts(ports, 0);
    for (const SerialPortInfo& p : ports) {
        EXPECT_TRUE(p.strPortName.startsWith(QLatin1String("ttyS")) ||
                    p.strPortName.startsWith(QLatin1String("ttyUSB")) ||
                    p.strPortName.startsWith(QLatin1String("ttyACM")))
            << qPrintable(p.strPortName);
        EXPECT_EQ(p.strDevicePath, QStringLiteral("/dev/") + p.strPortName);
        EXPECT_FALSE(p.strFriendlyName.isEmpty());
        EXPECT_FALSE(p.strDescription.contains(QLatin1String(" (")));
    }
}

TEST(PortList, ATypedDevicePathCountsWhenItCanBeOpened)
{
    FakeHost host;
    int master = -1;
    int slave = -1;
    char name[128] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    ::close(slave);
    host.frame.m_bPortFound = 0;
    RefreshComPortList(3, QString::fromLocal8Bit(name));
    EXPECT_EQ(host.frame.m_bPortFound, 1);
    EXPECT_EQ(host.frame.m_strPortName.size(), host.frame.m_nPortNumber.size());
    ::close(master);

    host.frame.m_bPortFound = 0;
    RefreshComPortList(3, QStringLiteral("/dev/ttyDOESNOTEXIST"));
    EXPECT_EQ(host.frame.m_bPortFound, 0);
    // The flag is never cleared here.
    host.frame.m_bPortFound = 1;
    RefreshComPortList(250);
    EXPECT_EQ(host.frame.m_bPortFound, 1);
}

} // namespace
