/*
 * Puts a QSerialPort behind the line interface. Open maps port errors to the interface's failure
 * kinds and user sentences, Apply translates the settings, and the remaining methods forward to
 * the port. The port's readyRead is passed straight on as ReadyRead. onError turns a resource or
 * read error on an open port into closing it and emitting Lost. ReadAll, Waiting and DiscardOutput
 * check for a closed port themselves.
 */
#include "platform/SerialPortLine.h"

#ifdef Q_OS_UNIX
#include <sys/ioctl.h>
#endif

#include <QFileInfo>
#include <QSerialPort>

SerialPortLine::SerialPortLine(QObject* parent)
    : SerialLine(parent)
    , m_port(new QSerialPort(this))
{
    connect(m_port, &QSerialPort::readyRead, this, &SerialLine::ReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this, &SerialPortLine::onError);
}

SerialPortLine::~SerialPortLine()
{
    if (m_port->isOpen())
        m_port->close();
}

bool SerialPortLine::Open(const QString& path, const Settings& settings, OpenError* kind, QString* error)
{
    m_port->setPortName(path);
    // kind and error are written without a null check on every failure, so callers must pass valid
    // pointers.
    if (!m_port->open(QIODevice::ReadWrite)) {
        switch (m_port->error()) {
        case QSerialPort::DeviceNotFoundError:
            *kind = OpenError::NotFound;
            *error = QStringLiteral("%1: no such serial port").arg(path);
            break;
        case QSerialPort::PermissionError:
            // A permission error on a path that exists and is writable to this user is taken to
            // mean another program holds the port; only an unwritable existing device is reported
            // as missing group rights.
            if (QFileInfo::exists(path) && !QFileInfo(path).isWritable()) {
                *kind = OpenError::NoPermission;
                *error = QStringLiteral("%1: permission denied (the user must be a member "
                                        "of the dialout group)")
                             .arg(path);
            } else {
                *kind = OpenError::Busy;
                *error = QStringLiteral("%1: the port is in use by another program").arg(path);
            }
            break;
        default:
            *kind = QFileInfo::exists(path) ? OpenError::Other : OpenError::NotFound;
            *error = QStringLiteral("%1: %2").arg(path, m_port->errorString());
            break;
        }
        // Clearing keeps this failed open's code from showing in a later error() read.
        m_port->clearError();
        return false;
    }
    // Settings are applied after opening, and a refusal closes the port again, so every false
    // return leaves the line closed.
    if (!Apply(settings)) {
        *kind = OpenError::BadSettings;
        *error = QStringLiteral("%1: the port refuses the settings %2,%3,%4,%5")
                     .arg(path)
                     .arg(settings.baud)
                     .arg(QChar::fromLatin1(settings.parity))
                     .arg(settings.dataBits)
                     .arg(settings.stopBits);
        m_port->close();
        return false;
    }
    // Bytes already queued in the port's buffers are dropped, so reading starts with what arrives
    // after this open.
    m_port->clear();
    return true;
}

bool SerialPortLine::Apply(const Settings& settings)
{
    bool ok = m_port->setBaudRate(settings.baud);
    QSerialPort::Parity par = QSerialPort::NoParity;
    // Any parity letter other than E, O, M or S, including 'N' and 0, means no parity.
    switch (settings.parity) {
    case 'E': par = QSerialPort::EvenParity; break;
    case 'O': par = QSerialPort::OddParity; break;
    case 'M': par = QSerialPort::MarkParity; break;
    case 'S': par = QSerialPort::SpaceParity; break;
    default: break;
    }
    // Pseudo-terminals accept the line settings but do not model them;
    // only a refused baud rate counts as a failure.
    m_port->setParity(par);
    // The count is cast directly, so it must be a value QSerialPort::DataBits defines (5 to 8).
    m_port->setDataBits(static_cast<QSerialPort::DataBits>(settings.dataBits));
    // Any stop-bit text other than "2" and "1.5", the empty text included, gives one stop bit.
    m_port->setStopBits(settings.stopBits == QLatin1String("2")     ? QSerialPort::TwoStop
                        : settings.stopBits == QLatin1String("1.5") ? QSerialPort::OneAndHalfStop
                                                                    : QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    // Only setBaudRate's result is returned, so a port that takes the baud rate but refuses the
    // parity still reports success.
    return ok;
}

void SerialPortLine::Close()
{
    if (m_port->isOpen())
        m_port->close();
}

bool SerialPortLine::IsOpen() const
{
    return m_port->isOpen();
}

qint64 SerialPortLine::Write(const QByteArray& bytes)
{
    return m_port->write(bytes);
}

void SerialPortLine::Flush()
{
    m_port->flush();
}

void SerialPortLine::DiscardOutput()
{
    if (m_port->isOpen())
        m_port->clear(QSerialPort::Output);
}

qint64 SerialPortLine::PendingOutput() const
{
    return m_port->bytesToWrite();
}

QByteArray SerialPortLine::ReadAll()
{
    if (!m_port->isOpen())
        return {};
    return m_port->readAll();
}

qint64 SerialPortLine::Waiting() const
{
    if (!m_port->isOpen())
        return 0;
    qint64 waiting = m_port->bytesAvailable();
#ifdef Q_OS_UNIX
    // What the system holds for the port that no notification has reported yet.
    int pending = 0;
    // FIONREAD on the port's descriptor adds the count the driver still holds; if the call fails,
    // only the port's buffered count is returned.
    if (::ioctl(static_cast<int>(m_port->handle()), FIONREAD, &pending) == 0)
        waiting += pending;
#endif
    return waiting;
}

void SerialPortLine::onError()
{
    const QSerialPort::SerialPortError e = m_port->error();
    // A NoError report carries nothing to act on.
    if (e == QSerialPort::NoError)
        return;
    // A device that went away (unplugged adapter, hung-up line) shows as a
    // resource or read error that repeats for as long as the port stays open.
    if ((e == QSerialPort::ResourceError || e == QSerialPort::ReadError) && m_port->isOpen()) {
        const QString reason = QStringLiteral("%1: the serial line was lost").arg(m_port->portName());
        // Closing before clearing and emitting stops the repeating error, and a Lost handler
        // already sees IsOpen as false.
        m_port->close();
        m_port->clearError();
        Q_EMIT Lost(reason);
    }
}
