/*
 * Wraps a libmodbus RTU context whose socket is one end of a Unix socket pair and whose mapping
 * holds only holding registers. Take checks a frame, lets modbus_reply or modbus_reply_exception
 * write the answer into that end, and drains the other, nonblocking end to get the reply bytes.
 * Register numbers are one-based over the zero-based mapping. Every change, from SetRegister or
 * from a write the server applied, passes through changed, which records the value and calls the
 * handler.
 */
#include "tests/scenario/VirtualDrive.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <modbus.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/drive/ModbusFrame.h"

namespace {

// One register per 16-bit wire address: numbers 1 to 65536 map onto indices 0 to 65535.
constexpr int REGISTER_COUNT = 65536;

int word(const QByteArray& f, int at)
{
    // Big-endian word at offset at, so bytes 00 65 give 101.
    return (quint8(f.at(at)) << 8) | quint8(f.at(at + 1));
}

} // namespace

VirtualDrive::VirtualDrive(int node)
    : m_node(node)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fds) != 0) {
        m_error = QStringLiteral("socketpair: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    ::fcntl(m_fds[1], F_SETFL, ::fcntl(m_fds[1], F_GETFL) | O_NONBLOCK);
    // Any failure sets m_error, which turns IsReady false; Take then hears nothing, SetRegister
    // does nothing and Register returns 0.
    m_map = modbus_mapping_new(0, 0, REGISTER_COUNT, 0);
    // The device name is never opened: the server talks on the socket.
    m_ctx = modbus_new_rtu("/dev/null", 9600, 'N', 8, 1);
    if (!m_map || !m_ctx) {
        m_error = QStringLiteral("libmodbus: %1").arg(QString::fromLocal8Bit(modbus_strerror(errno)));
        return;
    }
    modbus_set_slave(m_ctx, node);
    modbus_set_socket(m_ctx, m_fds[0]);
}

VirtualDrive::~VirtualDrive()
{
    if (m_ctx) {
        // The socket is detached from the context before it is freed, because the pair's
        // descriptors are closed below by the drive itself.
        modbus_set_socket(m_ctx, -1);
        modbus_free(m_ctx);
    }
    if (m_map)
        modbus_mapping_free(m_map);
    for (int fd : m_fds)
        if (fd >= 0)
            ::close(fd);
}

void VirtualDrive::changed(int registerNumber, quint16 value)
{
    // A set, so a value taken twice is kept once.
    m_history[registerNumber].insert(value);
    if (m_onChange)
        m_onChange(registerNumber, value);
}

void VirtualDrive::SetRegister(int registerNumber, quint16 value)
{
    if (!m_map || registerNumber < 1 || registerNumber > REGISTER_COUNT)
        return;
    m_map->tab_registers[registerNumber - 1] = value;
    changed(registerNumber, value);
}

quint16 VirtualDrive::Register(int registerNumber) const
{
    if (!m_map || registerNumber < 1 || registerNumber > REGISTER_COUNT)
        return 0;
    return m_map->tab_registers[registerNumber - 1];
}

VirtualDrive::Answer VirtualDrive::Take(const QByteArray& frame, int refusalCode)
{
    Answer a;
    // Four bytes is the least that holds node, function and CRC; anything not sound or not for
    // this node returns heard false and an empty reply, and nothing is written.
    if (!IsReady() || frame.size() < 4 || frame.size() > MODBUS_RTU_MAX_ADU_LENGTH || !ModbusFrame::crcOk(frame) ||
        quint8(frame.at(0)) != m_node)
        return a;
    a.heard = true;
    const auto* request = reinterpret_cast<const uint8_t*>(frame.constData());
    const int function = quint8(frame.at(1));
    if (refusalCode != 0) {
        modbus_reply_exception(m_ctx, request, static_cast<unsigned>(refusalCode));
    } else {
        modbus_reply(m_ctx, request, static_cast<int>(frame.size()), m_map);
    }
    char buffer[MODBUS_RTU_MAX_ADU_LENGTH];
    for (;;) {
        // The reply was already written into the paired socket, so reading until recv gives
        // nothing collects all of it without blocking.
        const ssize_t n = ::recv(m_fds[1], buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            break;
        a.reply.append(buffer, static_cast<qsizetype>(n));
    }
    // An exception reply sets the top bit of the function byte, for example 0x06 becomes 0x86.
    a.refused = a.reply.size() >= 2 && (quint8(a.reply.at(1)) & 0x80) != 0;
    if (a.refused)
        return a;
    // What a write set, as the server now holds it.
    int first = 0;
    int count = 0;
    // The wire address is one less than the register number, so address 0x0064 gives register 101;
    // a multiple write takes its count from bytes 4 and 5.
    if (function == MODBUS_FC_WRITE_SINGLE_REGISTER && frame.size() == 8) {
        first = word(frame, 2) + 1;
        count = 1;
    } else if (function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS && frame.size() >= 9) {
        first = word(frame, 2) + 1;
        count = word(frame, 4);
    }
    // Values are read back from the mapping, so written holds what the server stored; the bound
    // stops a write running past register 65536.
    for (int i = 0; i < count && first + i <= REGISTER_COUNT; ++i) {
        const quint16 value = Register(first + i);
        a.written.append({first + i, value});
        changed(first + i, value);
    }
    return a;
}
