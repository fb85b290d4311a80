/*
 * Builds Modbus RTU frames byte by byte: a node and function header, big-endian data words, then
 * the CRC from crc16, which withCrc appends low byte first. Each request builder turns a register
 * number into its wire address by subtracting 1. crcOk and replyWords read frames back.
 */
#include "tests/drive/ModbusFrame.h"

namespace {

void appendWord(QByteArray& b, int value)
{
    // High byte first, and only the low 16 bits are kept, so -1 goes out as FF FF.
    b.append(static_cast<char>((value >> 8) & 0xFF));
    b.append(static_cast<char>(value & 0xFF));
}

QByteArray header(int node, int function)
{
    QByteArray b;
    b.append(static_cast<char>(node & 0xFF));
    b.append(static_cast<char>(function & 0xFF));
    return b;
}

} // namespace

quint16 ModbusFrame::crc16(const QByteArray& bytes)
{
    quint16 crc = 0xFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<quint16>((crc >> 1) ^ 0xA001) : static_cast<quint16>(crc >> 1);
    }
    return crc;
}

QByteArray ModbusFrame::withCrc(QByteArray frame)
{
    const quint16 crc = crc16(frame);
    frame.append(static_cast<char>(crc & 0xFF));
    // Unlike the data words, the CRC goes low byte first: a CRC of 0xCDC5 appends C5 CD.
    frame.append(static_cast<char>(crc >> 8));
    return frame;
}

bool ModbusFrame::crcOk(const QByteArray& frame)
{
    if (frame.size() < 3)
        return false;
    // Recomputes the CRC over all but the last two bytes and compares the whole frame, so a
    // swapped CRC pair fails.
    return withCrc(frame.left(frame.size() - 2)) == frame;
}

QByteArray ModbusFrame::readRequest(int node, int firstRegister, int count)
{
    QByteArray b = header(node, 0x03);
    appendWord(b, firstRegister - 1);
    appendWord(b, count);
    return withCrc(b);
}

QByteArray ModbusFrame::writeSingleRequest(int node, int registerNumber, int value)
{
    QByteArray b = header(node, 0x06);
    appendWord(b, registerNumber - 1);
    appendWord(b, value);
    return withCrc(b);
}

QByteArray ModbusFrame::writeMultipleRequest(int node, int firstRegister, const QList<int>& values)
{
    QByteArray b = header(node, 0x10);
    appendWord(b, firstRegister - 1);
    appendWord(b, static_cast<int>(values.size()));
    // The byte count is twice the number of values, cut to one byte.
    b.append(static_cast<char>((2 * values.size()) & 0xFF));
    for (const int v : values)
        appendWord(b, v);
    return withCrc(b);
}

QByteArray ModbusFrame::readReply(int node, const QList<int>& words)
{
    QByteArray b = header(node, 0x03);
    b.append(static_cast<char>((2 * words.size()) & 0xFF));
    for (const int w : words)
        appendWord(b, w);
    return withCrc(b);
}

QByteArray ModbusFrame::exceptionReply(int node, int function, int code)
{
    QByteArray b = header(node, function | 0x80);
    b.append(static_cast<char>(code & 0xFF));
    return withCrc(b);
}

QList<quint16> ModbusFrame::replyWords(const QByteArray& reply)
{
    QList<quint16> words;
    // Skips node, function and byte count at the front and the CRC at the end; the byte count
    // itself is not consulted.
    for (qsizetype i = 3; i + 1 < reply.size() - 2; i += 2)
        words.append(static_cast<quint16>((static_cast<quint8>(reply[i]) << 8) | static_cast<quint8>(reply[i + 1])));
    return words;
}
