/*
 * Lists the computer's serial devices through QSerialPortInfo, keeping only ttyS, ttyUSB and
 * ttyACM names, and turns each into a SerialPortInfo with a friendly name and a description.
 * PortNumberOf gives a port its COM number. RefreshComPortList fills the main frame's name and
 * number lists from the enumeration and sets the found flag when the configured port appears,
 * matching by canonical device path when a path is configured, else by COM number.
 */
#include "engine/CountCommNum.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

#include "engine/EngineHost.h"

namespace {

bool isListedDevice(const QString& portName)
{
    // Anchored at both ends: "ttyS0", "ttyUSB1" and "ttyACM0" pass; "ttyAMA0" is skipped.
    static const QRegularExpression re(QStringLiteral("^tty(S|USB|ACM)[0-9]+$"));
    return re.match(portName).hasMatch();
}

QString canonical(const QString& path)
{
    // Resolves links such as /dev/serial/by-id entries to the device behind them; with nothing at
    // the path the result is empty, and the path itself is compared.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

} // namespace

void EnumerateSerialPorts(QList<SerialPortInfo>& ports)
{
    ports.clear();
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        if (!isListedDevice(info.portName()))
            continue;
        SerialPortInfo p;
        p.strDevicePath = info.systemLocation();
        p.strPortName = info.portName();
        const QString description = info.description().trimmed();
        p.strFriendlyName = description.isEmpty()
                                ? p.strPortName
                                : description + QStringLiteral(" (") + info.portName() + QLatin1Char(')');
        p.bUsbDevice = info.hasVendorIdentifier() ? 1 : 0;
        // Without a description the port is described by its name.
        p.strDescription = description.isEmpty() ? p.strPortName : description;
        ports.append(p);
    }
}

int PortNumberOf(const SerialPortInfo& port)
{
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"));
    static const QRegularExpression ttyS(QStringLiteral("^ttyS([0-9]+)$"));
    // Tried last, on the friendly name: a name ending "(COM7)" gives 7.
    static const QRegularExpression tail(QStringLiteral("\\(COM([0-9]+)\\)$"));
    bool ok = false;
    QRegularExpressionMatch m = com.match(port.strPortName);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt(&ok);
        return ok ? n : -1;
    }
    m = ttyS.match(port.strPortName);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt(&ok);
        // ttyS<k> is COM k+1, so ttyS2 gives 3; ttyS254 gives 255, and any higher k gives -1.
        return ok && n < 255 ? n + 1 : -1;
    }
    m = tail.match(port.strFriendlyName);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt(&ok);
        return ok ? n : -1;
    }
    return -1;
}

void RefreshComPortList(MainFrameState& frame, int nConfiguredPort, const QString& configuredPath)
{
    QList<SerialPortInfo> ports;
    EnumerateSerialPorts(ports);
    // Both lists are rebuilt in step, so index i of each names the same port; m_bPortFound is not
    // reset here.
    frame.m_strPortName.clear();
    frame.m_nPortNumber.clear();
    const QString wanted = configuredPath.isEmpty() ? QString() : canonical(configuredPath);
    bool listed = false;
    for (const SerialPortInfo& p : ports) {
        const int number = PortNumberOf(p);
        frame.m_strPortName.append(p.strFriendlyName);
        frame.m_nPortNumber.append(number);
        // A configured path matches by canonical target, so a link and its device match; otherwise
        // the number decides, as port 3 matches ttyS2.
        if (wanted.isEmpty() ? number == nConfiguredPort : canonical(p.strDevicePath) == wanted) {
            frame.m_bPortFound = 1;
            listed = true;
        }
    }
    // A typed device path that no list shows (a pseudo-terminal, an unusual
    // adapter) is present when the device exists.
    if (!wanted.isEmpty() && !listed && QFileInfo::exists(configuredPath))
        frame.m_bPortFound = 1;
}
