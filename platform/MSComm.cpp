/*
 * Drives a serial line, which is a system serial port unless the caller passes another one. Bytes
 * that arrive collect in m_in; once RThreshold is reached, a zero-time timer calls deliver, which
 * emits OnComm. Losing the line records the error and posts its own event. Settings text is
 * checked, stored, and applied when the port opens, or at once if it is already open.
 */
#include "platform/MSComm.h"

#include <QStringList>
#include <QTimer>

#include "platform/SerialPortLine.h"

CMSComm::CMSComm(QObject* parent, std::unique_ptr<SerialLine> line)
    : QObject(parent)
    , m_line(line ? line.release() : new SerialPortLine)
    , m_receiveTimer(new QTimer(this))
{
    m_line->setParent(this);
    m_receiveTimer->setSingleShot(true);
    m_receiveTimer->setInterval(0);
    // Single-shot, so reads that arrive before it fires add up to one receive event.
    connect(m_receiveTimer, &QTimer::timeout, this, [this] { deliver(comEvReceive); });
    connect(m_line, &SerialLine::ReadyRead, this, &CMSComm::onReadyRead);
    connect(m_line, &SerialLine::Lost, this, &CMSComm::onLineLost);
}

CMSComm::~CMSComm()
{
    m_line->Close();
}

QSerialPort* CMSComm::port() const
{
    const auto* line = qobject_cast<const SerialPortLine*>(m_line);
    return line ? line->Port() : nullptr;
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
    // Exactly four comma-separated fields; the outputs are written only after every field passes.
    if (parts.size() != 4)
        return false;
    bool ok = false;
    const int b = parts[0].trimmed().toInt(&ok);
    if (!ok || b <= 0)
        return false;
    const QString p = parts[1].trimmed().toUpper();
    // The length check keeps a text like "NE" from matching as a substring.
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
    // Checks only, so refused text leaves m_settings as it was.
    if (!ParseSettings(settings, nullptr, nullptr, nullptr, nullptr))
        return false;
    m_settings = settings.trimmed();
    if (m_line->IsOpen()) {
        m_applied = parsedSettings();
        return m_line->Apply(m_applied);
    }
    return true;
}

CMSComm::LineSettings CMSComm::parsedSettings() const
{
    LineSettings s;
    s.parity = 'N';
    s.dataBits = 8;
    ParseSettings(m_settings, &s.baud, &s.parity, &s.dataBits, &s.stopBits);
    return s;
}

bool CMSComm::SetPortOpen(bool open)
{
    if (!open) {
        m_line->Close();
        // Closing drops input that has not been taken.
        m_in.clear();
        return true;
    }
    // Opening an already open port changes nothing, not even OpenCount.
    if (m_line->IsOpen())
        return true;
    m_lastErrorKind = OpenError::None;
    m_lastError.clear();
    const QString path = GetPortName();
    m_applied = parsedSettings();
    if (!m_line->Open(path, m_applied, &m_lastErrorKind, &m_lastError)) {
        if (m_lastErrorKind == OpenError::BadSettings)
            m_lastError = QStringLiteral("%1: the port refuses the settings %2").arg(path, m_settings);
        return false;
    }
    m_in.clear();
    ++m_nOpenCount;
    return true;
}

bool CMSComm::GetPortOpen() const
{
    return m_line->IsOpen();
}

void CMSComm::SetOutBufferCount(short n)
{
    if (n == 0 && m_line->IsOpen())
        m_line->DiscardOutput();
}

short CMSComm::GetOutBufferCount() const
{
    // Clamped to the range of a short.
    return static_cast<short>(qMin<qint64>(m_line->PendingOutput(), 32767));
}

bool CMSComm::SetOutput(const QByteArray& bytes)
{
    if (!m_line->IsOpen())
        return false;
    // True only when Write took every byte.
    return m_line->Write(bytes) == bytes.size();
}

void CMSComm::Flush()
{
    if (m_line->IsOpen())
        m_line->Flush();
}

QByteArray CMSComm::GetInput()
{
    // Also takes bytes the line holds but has not yet signalled.
    onReadyRead();  // take what the port holds right now as well
    // With 10 bytes waiting and InputLen 4, four are returned and six stay; with InputLen 0, swap
    // hands over all of them and leaves m_in empty.
    if (m_inputLen <= 0 || m_inputLen >= m_in.size()) {
        QByteArray all;
        all.swap(m_in);
        return all;
    }
    QByteArray part = m_in.left(m_inputLen);
    m_in.remove(0, m_inputLen);
    return part;
}

qint64 CMSComm::BytesWaiting() const
{
    return m_in.size() + m_line->Waiting();
}

void CMSComm::onReadyRead()
{
    if (!m_line->IsOpen())
        return;
    const QByteArray bytes = m_line->ReadAll();
    if (bytes.isEmpty())
        return;
    m_in += bytes;
    // The running check means a timer that is already waiting is not started again.
    if (m_rThreshold > 0 && m_in.size() >= m_rThreshold && !m_receiveTimer->isActive())
        m_receiveTimer->start();
}

void CMSComm::onLineLost(const QString& reason)
{
    m_lastErrorKind = OpenError::Other;
    m_lastError = reason;
    // Queued, so the handler runs from the event loop rather than inside the line's signal.
    QMetaObject::invokeMethod(this, [this] { deliver(comEventLineLost); }, Qt::QueuedConnection);
}

void CMSComm::deliver(short event)
{
    if (event == comEvReceive) {
        // Skips the event when a handler that ran earlier has already emptied the buffer.
        if (m_in.isEmpty())
            return;  // already taken by an earlier handler
    }
    m_commEvent = event;
    Q_EMIT OnComm();
}
