#pragma once
// A drive for scenarios in virtual time: its replies come from a real
// Modbus server (libmodbus in RTU mode) that nobody here wrote, on one end
// of a socket pair; the reply bytes are read from the other end at once. No
// thread, no terminal: the same request always gets the same reply.
//
// Like a drive it takes a request only with a sound CRC and only for its
// own node, and says nothing otherwise. Every value a register takes, from
// a write or from the drive itself, is kept, with the first one.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

struct _modbus;
struct _modbus_mapping_t;

class VirtualDrive
{
public:
    explicit VirtualDrive(int node);
    ~VirtualDrive();
    VirtualDrive(const VirtualDrive&) = delete;
    VirtualDrive& operator=(const VirtualDrive&) = delete;

    bool IsReady() const { return m_error.isEmpty(); }
    QString ErrorString() const { return m_error; }
    int Node() const { return m_node; }

    // The drive itself sets a register (register numbers: the wire address
    // is one less).
    void SetRegister(int registerNumber, quint16 value);
    quint16 Register(int registerNumber) const;
    // Every value the register has held.
    QSet<quint16> History(int registerNumber) const { return m_history.value(registerNumber); }
    // Told of every value a register takes.
    void SetChangeHandler(std::function<void(int registerNumber, quint16 value)> handler)
    {
        m_onChange = std::move(handler);
    }

    struct Answer
    {
        bool heard = false;    // a sound request for this node
        bool refused = false;  // answered with an exception
        QByteArray reply;      // with its CRC
        // The registers a write set, with their values.
        QList<QPair<int, quint16>> written;
    };
    // The drive's answer to a frame that reached it whole. With a refusal
    // code (1 to 11) the drive refuses it and changes nothing.
    Answer Take(const QByteArray& frame, int refusalCode = 0);

private:
    void changed(int registerNumber, quint16 value);

    int m_node;
    QString m_error;
    int m_fds[2] = {-1, -1};
    _modbus* m_ctx = nullptr;
    _modbus_mapping_t* m_map = nullptr;
    QHash<int, QSet<quint16>> m_history;
    std::function<void(int, quint16)> m_onChange;
};
