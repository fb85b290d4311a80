#pragma once
// The serial control the engine drives: a numbered (or named) port, a
// settings text such as "9600,N,8,1", open and close, output of a whole
// frame, input of every byte that arrived, and a receive event.
//
// The receive event is delivered through the event queue, never from inside
// the port's own notification, so bytes keep arriving and being reported
// while a handler runs a modal box or dialog.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

#include "platform/SerialLine.h"

class QSerialPort;
class QTimer;

class CMSComm : public QObject
{
    Q_OBJECT
public:
    // CommEvent values
    static constexpr short comEvReceive = 2;
    static constexpr short comEventLineLost = 1010;  // the port went away while open

    using OpenError = SerialLine::OpenError;

    // The control talks through line; without one, through the system's
    // serial ports.
    explicit CMSComm(QObject* parent = nullptr, std::unique_ptr<SerialLine> line = nullptr);
    ~CMSComm() override;

    // Port by number (COM1 is 1). Unless a device path is set, number n is
    // the device /dev/ttyS<n-1>.
    void SetCommPort(short port);
    short GetCommPort() const { return m_commPort; }
    // Port by device path ("/dev/ttyUSB0", a pseudo-terminal); an empty
    // path returns to the numbered port.
    void SetPortName(const QString& devicePath);
    QString GetPortName() const;

    // "baud,parity,data,stop": parity N, E, O, M or S; data bits 5 to 8;
    // stop bits 1, 1.5 or 2. An invalid text is refused (false) and the
    // previous settings stay.
    bool SetSettings(const QString& settings);
    QString GetSettings() const { return m_settings; }
    static bool ParseSettings(const QString& settings, int* baud, char* parity, int* dataBits,
                              QString* stopBits);

    void SetInputMode(long mode) { m_inputMode = mode; }
    long GetInputMode() const { return m_inputMode; }
    void SetRThreshold(short n) { m_rThreshold = n; }
    short GetRThreshold() const { return m_rThreshold; }
    void SetInputLen(short n) { m_inputLen = n; }
    short GetInputLen() const { return m_inputLen; }

    // Opening applies the port and settings; false with LastError() when the
    // port cannot be opened. Closing always succeeds.
    bool SetPortOpen(bool open);
    bool GetPortOpen() const;
    // Times the port was opened so far: a line opened anew may be another
    // adapter, or the same one set up differently.
    quint64 OpenCount() const { return m_nOpenCount; }
    OpenError LastErrorKind() const { return m_lastErrorKind; }
    QString LastError() const { return m_lastError; }

    // 0 discards output not yet sent.
    void SetOutBufferCount(short n);
    short GetOutBufferCount() const;

    // Sends the bytes unchanged; false when the port is not open.
    bool SetOutput(const QByteArray& bytes);
    // Takes the waiting bytes (all of them when InputLen is 0).
    QByteArray GetInput();
    // Bytes that have arrived and not been taken yet, also those no receive
    // event has reported yet: while there are any, the line is not quiet.
    qint64 BytesWaiting() const;
    // Puts the output on the line now rather than at the next turn of the
    // event loop.
    void Flush();
    short GetInBufferCount() const { return static_cast<short>(qMin<qsizetype>(m_in.size(), 32767)); }

    short GetCommEvent() const { return m_commEvent; }

    // What the last open or settings change asked of the port. Pseudo-terminals
    // do not model parity or data bits, so this is what tests check.
    using LineSettings = SerialLine::Settings;
    LineSettings AppliedSettings() const { return m_applied; }

    // The system's serial port under the control (tests and diagnostics);
    // nullptr on a line of another kind.
    QSerialPort* port() const;

Q_SIGNALS:
    // Read GetCommEvent(): comEvReceive when bytes wait.
    void OnComm();

private:
    void onReadyRead();
    void onLineLost(const QString& reason);
    void deliver(short event);
    LineSettings parsedSettings() const;

    SerialLine* m_line;
    short m_commPort = 1;
    QString m_portName;
    QString m_settings = QStringLiteral("9600,N,8,1");
    long m_inputMode = 0;
    short m_rThreshold = 0;
    short m_inputLen = 0;
    short m_commEvent = 0;
    // The receive event is raised from a zero-time timer, not a posted
    // call: a timer also fires inside a modal loop that a posted call queued
    // ahead of it has opened (a box raised from a reply), so bytes keep
    // reaching the handler while the box is up.
    QTimer* m_receiveTimer;
    QByteArray m_in;
    quint64 m_nOpenCount = 0;
    OpenError m_lastErrorKind = OpenError::None;
    QString m_lastError;
    LineSettings m_applied;
};
