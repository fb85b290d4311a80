#include "engine/CommSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/Crt.h"
#include "engine/EngineMessages.h"
#include "platform/MSComm.h"
#include "platform/Profile.h"

const int BAUD_RATES[10] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

namespace {

QString section()
{
    return QLatin1String(SAVE_INI_SECTION);
}

// The Modbus node addresses a drive may have, and the highest COM number a
// typed port may have.
constexpr int MIN_NODE_ADDRESS = 1;
constexpr int MAX_NODE_ADDRESS = 247;
constexpr int MAX_COM_NUMBER = 256;

int readInt(const QString& key, int def, int minimum, int maximum, const QString& fileName,
            QList<ReplacedSetting>* replaced)
{
    const Profile::StoredInt stored = Profile::ReadPrivateProfileInt(section(), key, fileName);
    if (stored.status == Profile::StoredInt::Missing)
        return def;
    if (stored.status == Profile::StoredInt::Number && stored.value >= minimum && stored.value <= maximum)
        return stored.value;
    if (replaced)
        replaced->append(ReplacedSetting{key, stored.text, minimum, maximum, def, QString()});
    return def;
}

} // namespace

SavedCommSettings ReadCommSettings(const QString& fileName, int nDefaultBaudIndex, QList<ReplacedSetting>* replaced)
{
    SavedCommSettings s;
    s.nNodeAddress = ReadNodeAddress(fileName, replaced);
    ReadPortSettings(s, fileName, nDefaultBaudIndex, replaced);
    return s;
}

int ReadNodeAddress(const QString& fileName, QList<ReplacedSetting>* replaced)
{
    return readInt(QStringLiteral("nodeaddress"), 1, MIN_NODE_ADDRESS, MAX_NODE_ADDRESS, fileName, replaced);
}

void ReadPortSettings(SavedCommSettings& s, const QString& fileName, int nDefaultBaudIndex,
                      QList<ReplacedSetting>* replaced)
{
    s.nPort = readInt(QStringLiteral("port"), 3, 1, MAX_COM_NUMBER, fileName, replaced);
    // The port by its name, under the rule a typed port follows: what the
    // dialog would refuse is not used to go online either; the numbered port
    // stands in for it.
    s.strPortPath.clear();
    const QString name = Profile::GetPrivateProfileString(section(), QStringLiteral("portname"), QString(), fileName);
    int number = s.nPort;
    QString path;
    if (ParsePortText(name, &number, &path)) {
        if (path.isEmpty())
            s.nPort = number;  // "COM5": the numbered port
        s.strPortPath = path;
    } else if (!name.isEmpty() && replaced) {
        ReplacedSetting r;
        r.key = QStringLiteral("portname");
        r.stored = name;
        r.strUsed = QStringLiteral("COM%1 (%2)").arg(s.nPort).arg(PortDevicePath(s.nPort, QString()));
        replaced->append(r);
    }
    s.nBaudRate = readInt(QStringLiteral("baudrate"), nDefaultBaudIndex, 0, 9, fileName, replaced);
    s.nParity = readInt(QStringLiteral("paritybits"), 2, 0, 2, fileName, replaced);
    s.nDataBits = readInt(QStringLiteral("databits"), 0, 0, 2, fileName, replaced);
    s.nStopBits = readInt(QStringLiteral("stopbits"), 0, 0, 1, fileName, replaced);
}

QString ReplacedSettingsMessage(const QList<ReplacedSetting>& replaced, const QString& fileName,
                                const QString& language)
{
    QString text = EngineMessage(MSG_SETTINGS_REPLACED, language)
                       .arg(QDir::toNativeSeparators(QFileInfo(fileName).absoluteFilePath()));
    for (const ReplacedSetting& r : replaced) {
        // A hand-edited value may be any length: the box shows its start.
        const QString stored = r.stored.size() > 24 ? r.stored.left(24) + QStringLiteral("…") : r.stored;
        // One pass over the template: the stored text is never read for
        // place markers.
        if (!r.strUsed.isEmpty())
            text += QStringLiteral("\n") + EngineMessage(MSG_PORT_NAME_REPLACED_LINE, language)
                                                .arg(r.key, stored, r.strUsed);
        else
            text += QStringLiteral("\n") + EngineMessage(MSG_SETTING_REPLACED_LINE, language)
                                                .arg(r.key, stored, QString::number(r.nMinimum),
                                                     QString::number(r.nMaximum), QString::number(r.nUsed));
    }
    return text;
}

bool IsValidNodeAddress(int nNodeAddress)
{
    return nNodeAddress >= MIN_NODE_ADDRESS && nNodeAddress <= MAX_NODE_ADDRESS;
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
        if (n > MAX_COM_NUMBER)
            return false;
        *nPort = n;
        portPath->clear();
        return true;
    }
    // A full path that the settings file keeps whole and that a device may
    // stand at: a link to one anywhere (/dev/serial/by-id/..., a name of the
    // user's own) as well as the device itself. Nothing there yet is fine
    // (an adapter not plugged in); a file or a directory is no device.
    if (!t.startsWith(QLatin1Char('/')) || t.size() > MAX_PORT_PATH)
        return false;
    for (const QChar c : t)
        if (c.category() == QChar::Other_Control)
            return false;
    const QFileInfo target(t);
    if (target.exists() && (target.isFile() || target.isDir()))
        return false;
    *portPath = t;
    static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS([0-9]{1,3})$"));
    const QRegularExpressionMatch s = ttyS.match(t);
    // The device path is what opens; the COM number is kept only where
    // one exists.
    if (s.hasMatch() && s.captured(1).toInt() + 1 <= MAX_COM_NUMBER)
        *nPort = s.captured(1).toInt() + 1;
    return true;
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
