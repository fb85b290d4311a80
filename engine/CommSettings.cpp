#include "CommSettings.h"

#include <QRegularExpression>

#include "Crt.h"
#include "MSComm.h"
#include "Profile.h"

const int BAUD_RATES[10] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

namespace {

QString section()
{
    return QLatin1String(SAVE_INI_SECTION);
}

int readInt(const QString& key, int def, const QString& fileName)
{
    return Profile::GetPrivateProfileInt(section(), key, def, fileName);
}

} // namespace

SavedCommSettings ReadCommSettings(const QString& fileName)
{
    SavedCommSettings s;
    s.nNodeAddress = readInt(QStringLiteral("nodeaddress"), 1, fileName);
    s.nPort = readInt(QStringLiteral("port"), 3, fileName);
    s.strPortPath = Profile::GetPrivateProfileString(section(), QStringLiteral("portname"), QString(), fileName, 255);
    s.nBaudRate = readInt(QStringLiteral("baudrate"), 3, fileName);
    s.nParity = readInt(QStringLiteral("paritybits"), 2, fileName);
    s.nDataBits = readInt(QStringLiteral("databits"), 0, fileName);
    s.nStopBits = readInt(QStringLiteral("stopbits"), 0, fileName);
    return s;
}

int ReadNodeAddress(const QString& fileName)
{
    return readInt(QStringLiteral("nodeaddress"), 1, fileName);
}

bool IsValidNodeAddress(int nNodeAddress)
{
    return nNodeAddress >= 1 && nNodeAddress <= 247;
}

bool WriteNodeAddress(int nNodeAddress, QString* error, const QString& fileName)
{
    return Profile::WritePrivateProfileString(section(), QStringLiteral("nodeaddress"),
                                              crt::format("%d", nNodeAddress), fileName, error);
}

bool WritePortSettings(const SavedCommSettings& s, QString* error, const QString& fileName)
{
    const struct
    {
        const char* key;
        QString value;
    } keys[] = {
        {"port", crt::format("%d", s.nPort)},
        {"portname", s.strPortPath},
        {"baudrate", crt::format("%d", s.nBaudRate)},
        {"paritybits", crt::format("%d", s.nParity)},
        {"databits", crt::format("%d", s.nDataBits)},
        {"stopbits", crt::format("%d", s.nStopBits)},
    };
    for (const auto& k : keys)
        if (!Profile::WritePrivateProfileString(section(), QLatin1String(k.key), k.value, fileName, error))
            return false;
    return true;
}

void GetCommSettings(int nPort, int nBaudIndex, int nParityIndex, int nDataBitsIndex, int nStopBitsIndex,
                     CommSettings& settings)
{
    static const char parities[3] = {'O', 'E', 'N'};
    static const int dataBits[3] = {8, 7, 6};
    static const int stopBits[2] = {2, 1};
    settings.port = nPort;
    settings.baud = BAUD_RATES[(nBaudIndex >= 0 && nBaudIndex < 10) ? nBaudIndex : 3];
    settings.parity = parities[(nParityIndex >= 0 && nParityIndex < 3) ? nParityIndex : 2];
    settings.dataBits = dataBits[(nDataBitsIndex >= 0 && nDataBitsIndex < 3) ? nDataBitsIndex : 0];
    settings.stopBits = stopBits[(nStopBitsIndex >= 0 && nStopBitsIndex < 2) ? nStopBitsIndex : 0];
}

QString CommSettingsText(const CommSettings& s)
{
    return crt::format("%d,%c,%d,%d", s.baud, s.parity, s.dataBits, s.stopBits);
}

QString PortDevicePath(int nPort, const QString& portPath)
{
    if (!portPath.isEmpty())
        return portPath;
    return QStringLiteral("/dev/ttyS%1").arg(nPort - 1);
}

bool ParsePortText(const QString& text, int* nPort, QString* portPath)
{
    const QString t = text.trimmed();
    static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]{0,2})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(t);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        if (n > 256)
            return false;
        *nPort = n;
        portPath->clear();
        return true;
    }
    static const QRegularExpression path(QStringLiteral("^/dev/[A-Za-z0-9._/-]+$"));
    if (path.match(t).hasMatch() && !t.contains(QLatin1String(".."))) {
        *portPath = t;
        static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS([0-9]{1,3})$"));
        const QRegularExpressionMatch s = ttyS.match(t);
        if (s.hasMatch())
            *nPort = s.captured(1).toInt() + 1;
        return true;
    }
    return false;
}

bool ConfigureCommPort(CMSComm& comm, const SavedCommSettings& s)
{
    CommSettings settings;
    GetCommSettings(s.nPort, s.nBaudRate, s.nParity, s.nDataBits, s.nStopBits, settings);
    comm.SetCommPort(static_cast<short>(qBound(1, s.nPort, 255)));
    comm.SetPortName(s.strPortPath);
    comm.SetInputMode(1);
    comm.SetRThreshold(1);
    comm.SetInputLen(0);
    return comm.SetSettings(CommSettingsText(settings));
}
