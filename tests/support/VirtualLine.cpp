/*
 * Models the master's end of a serial line on virtual time: writes go straight to the write
 * handler, and fed bytes join the input buffer at their scheduled time.
 */
#include "tests/support/VirtualLine.h"

VirtualLine::VirtualLine(VirtualTime& time, const QString& path, QObject* parent)
    : SerialLine(parent)
    , m_time(time)
    , m_path(path)
{
}

void VirtualLine::FeedAt(qint64 atUs, const QByteArray& bytes)
{
    FeedAt(atUs, bytes, atUs);
}

void VirtualLine::FeedAt(qint64 atUs, const QByteArray& bytes, qint64 heardAtUs)
{
    if (bytes.isEmpty())
        return;
    // The session is captured now; Open and Close both advance it, so bytes scheduled before a
    // close, loss or reopen are dropped when they arrive.
    const quint64 session = m_session;
    m_time.schedule(atUs, [this, session, bytes, atUs, heardAtUs] {
        if (!m_open || m_session != session)
            return;
        m_input += bytes;
        if (m_onDelivery)
            m_onDelivery(bytes);
        // When heardAtUs is not later than atUs, the master hears at once. Otherwise the bytes sit
        // in m_input, counted by Waiting, until a second event at heardAtUs signals ReadyRead, and
        // only if the session still matches.
        if (heardAtUs <= atUs) {
            Q_EMIT ReadyRead();
            return;
        }
        m_time.schedule(heardAtUs, [this, session] {
            if (m_open && m_session == session)
                Q_EMIT ReadyRead();
        });
    });
}

void VirtualLine::Lose()
{
    // Absence is set before closing, so a later Open fails with NotFound until SetPresent(true). A
    // line that was already closed goes away without Lost.
    m_present = false;
    if (!m_open)
        return;
    Close();
    Q_EMIT Lost(QStringLiteral("%1: the serial line was lost").arg(m_path));
}

bool VirtualLine::Open(const QString& path, const Settings& settings, OpenError* kind, QString* error)
{
    if (path != m_path || !m_present) {
        *kind = OpenError::NotFound;
        *error = QStringLiteral("%1: no such serial port").arg(path);
        return false;
    }
    if (settings.baud <= 0) {
        *kind = OpenError::BadSettings;
        *error = QStringLiteral("%1: the port refuses the settings").arg(path);
        return false;
    }
    m_settings = settings;
    m_open = true;
    ++m_session;
    m_input.clear();
    return true;
}

bool VirtualLine::Apply(const Settings& settings)
{
    if (settings.baud <= 0)
        return false;
    m_settings = settings;
    return true;
}

void VirtualLine::Close()
{
    if (!m_open)
        return;
    m_open = false;
    ++m_session;
    m_input.clear();
}

qint64 VirtualLine::Write(const QByteArray& bytes)
{
    if (!m_open)
        return -1;
    if (m_onWrite)
        m_onWrite(bytes);
    return bytes.size();
}

QByteArray VirtualLine::ReadAll()
{
    QByteArray all;
    // Swapping leaves the buffer empty, so each byte is read only once.
    all.swap(m_input);
    return all;
}
