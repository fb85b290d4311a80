#include "platform/MSComm.h"

#include <QFileInfo>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>

CMSComm::CMSComm(QObject* parent)
    : QObject(parent)
    , m_port(new QSerialPort(this))
    , m_receiveTimer(new QTimer(this))
{
    m_receiveTimer->setSingleShot(true);
    m_receiveTimer->setInterval(0);
    connect(m_receiveTimer, &QTimer::timeout, this, [this] { deliver(comEvReceive); });
    connect(m_port, &QSerialPort::readyRead, this, &CMSComm::onReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &CMSComm::onError);
}

CMSComm::~CMSComm()
{
    if (m_port->isOpen())
        m_port->close();
}

void CMSComm::SetCommPort(short port)
{
    m_commPort = port;
}

void CMSComm::SetPortName(const QString& devicePath)
{
    m_portName = devicePath;
}

QString CMSComm::GetPortName() const
{
    if (!m_portName.isEmpty())
        return m_portName;
    return QStringLiteral("/dev/ttyS%1").arg(m_commPort - 1);
}

bool CMSComm::ParseSettings(const QString& settings, int* baud, char* parity, int* dataBits,
                            QString* stopBits)
{
    const QStringList parts = settings.split(QLatin1Char(','));
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int b = parts[0].trimmed().toInt(&ok);
    if (!ok || b <= 0)
        return false;
    const QString p = parts[1].trimmed().toUpper();
    if (p.size() != 1 || !QStringLiteral("NEOMS").contains(p))
        return false;
    const int d = parts[2].trimmed().toInt(&ok);
    if (!ok || d < 5 || d > 8)
        return false;
    const QString s = parts[3].trimmed();
    if (s != QLatin1String("1") && s != QLatin1String("1.5") && s != QLatin1String("2"))
        return false;
    if (baud)
        *baud = b;
    if (parity)
        *parity = p[0].toLatin1();
    if (dataBits)
        *dataBits = d;
    if (stopBits)
        *stopBits = s;
    return true;
}

bool CMSComm::SetSettings(const QString& settings)
{
    if (!ParseSettings(settings, nullptr, nullptr, nullptr, nullptr))
        return false;
    m_settings = settings.trimmed();
    if (m_port->isOpen())
        return applySettings();
    return true;
}

bool CMSComm::applySettings()
{
    int baud = 0;
    char parity = 'N';
    int dataBits = 8;
    QString stop;
    ParseSettings(m_settings, &baud, &parity, &dataBits, &stop);
    m_applied = LineSettings{baud, parity, dataBits, stop};
    bool ok = m_port->setBaudRate(baud);
    QSerialPort::Parity par = QSerialPort::NoParity;
    switch (parity) {
    case 'E': par = QSerialPort::EvenParity; break;
    case 'O': par = QSerialPort::OddParity; break;
    case 'M': par = QSerialPort::MarkParity; break;
    case 'S': par = QSerialPort::SpaceParity; break;
    default: break;
    }
    // Pseudo-terminals accept the line settings but do not model them;
    // only a refused baud rate counts as a failure.
    m_port->setParity(par);
    m_port->setDataBits(static_cast<QSerialPort::DataBits>(dataBits));
    m_port->setStopBits(stop == QLatin1String("2")     ? QSerialPort::TwoStop
                        : stop == QLatin1String("1.5") ? QSerialPort::OneAndHalfStop
                                                       : QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    return ok;
}

bool CMSComm::SetPortOpen(bool open)
{
    if (!open) {
        if (m_port->isOpen())
            m_port->close();
        m_in.clear();
        return true;
    }
    if (m_port->isOpen())
        return true;
    m_lastErrorKind = OpenError::None;
    m_lastError.clear();
    const QString path = GetPortName();
    m_port->setPortName(path);
    if (!m_port->open(QIODevice::ReadWrite)) {
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            m_lastErrorKind = OpenError::NotFound;
            m_lastError = QStringLiteral("%1: no such serial port").arg(path);
            break;
        case QSerialPort::PermissionError:
            if (QFileInfo::exists(path) && !QFileInfo(path).isWritable()) {
                m_lastErrorKind = OpenError::NoPermission;
                m_lastError = QStringLiteral("%1: permission denied (the user must be a member "
                                             "of the dialout group)")
                                  .arg(path);
            } else {
                m_lastErrorKind = OpenError::Busy;
                m_lastError = QStringLiteral("%1: the port is in use by another program").arg(path);
            }
            break;
        default:
            m_lastErrorKind = QFileInfo::exists(path) ? OpenError::Other : OpenError::NotFound;
            m_lastError = QStringLiteral("%1: %2").arg(path, m_port->errorString());
            break;
        }
        m_port->clearError();
        return false;
    }
    if (!applySettings()) {
        m_lastErrorKind = OpenError::BadSettings;
        m_lastError = QStringLiteral("%1: the port refuses the settings %2").arg(path, m_settings);
        m_port->close();
        return false;
    }
    m_in.clear();
    m_port->clear();
    return true;
}

bool CMSComm::GetPortOpen() const
{
    return m_port->isOpen();
}

void CMSComm::SetOutBufferCount(short n)
{
    if (n == 0 && m_port->isOpen())
        m_port->clear(QSerialPort::Output);
}

short CMSComm::GetOutBufferCount() const
{
    return static_cast<short>(qMin<qint64>(m_port->bytesToWrite(), 32767));
}

bool CMSComm::SetOutput(const QByteArray& bytes)
{
    if (!m_port->isOpen())
        return false;
    return m_port->write(bytes) == bytes.size();
}

QByteArray CMSComm::GetInput()
{
    onReadyRead();  // take what the port holds right now as well
    if (m_inputLen <= 0 || m_inputLen >= m_in.size()) {
        QByteArray all;
        all.swap(m_in);
        return all;
    }
    QByteArray part = m_in.left(m_inputLen);
    m_in.remove(0, m_inputLen);
    return part;
}

bool CMSComm::DeliverWaitingInput()
{
    if (!m_port->isOpen())
        return false;
    m_port->waitForReadyRead(0);  // what the device holds, not yet read
    onReadyRead();
    if (m_rThreshold <= 0 || m_in.size() < m_rThreshold)
        return false;
    m_receiveTimer->stop();
    deliver(comEvReceive);
    return true;
}

void CMSComm::onReadyRead()
{
    if (!m_port->isOpen())
        return;
    const QByteArray bytes = m_port->readAll();
    if (bytes.isEmpty())
        return;
    m_in += bytes;
    if (m_rThreshold > 0 && m_in.size() >= m_rThreshold && !m_receiveTimer->isActive())
        m_receiveTimer->start();
}

void CMSComm::onError()
{
    const QSerialPort::SerialPortError e = m_port->error();
    if (e == QSerialPort::NoError)
        return;
    // A device that went away (unplugged adapter, hung-up line) shows as a
    // resource or read error that repeats for as long as the port stays open.
    if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && m_port->isOpen()) {
        m_lastErrorKind = OpenError::Other;
        m_lastError = QStringLiteral("%1: the serial line was lost").arg(m_port->portName());
        m_port->close();
        m_port->clearError();
        QMetaObject::invokeMethod(this, [this] { deliver(comEventLineLost); }, Qt::QueuedConnection);
    }
}

void CMSComm::deliver(short event)
{
    if (event == comEvReceive) {
        if (m_in.isEmpty())
            return;  // already taken by an earlier handler
    }
    m_commEvent = event;
    Q_EMIT OnComm();
}
