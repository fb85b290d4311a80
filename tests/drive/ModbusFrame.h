#pragma once
// Modbus RTU frames for tests: CRC-16/MODBUS and the request frames a master
// sends, built independently of the engine so a test can compare the engine's
// frames byte for byte.
//
// Register NUMBERS as the system counts them (P03.27 is 327); the address on
// the wire is the register number minus 1.
#include <QByteArray>
#include <QList>

struct ModbusFrame
{
    // CRC-16/MODBUS (reflected polynomial 0xA001, initial 0xFFFF) of the bytes.
    static quint16 crc16(const QByteArray& bytes);
    // The frame with its CRC appended, low byte first.
    static QByteArray withCrc(QByteArray frame);
    // True when the last two bytes are the CRC of the bytes before them.
    static bool crcOk(const QByteArray& frame);

    // Function 03: read `count` registers from `firstRegister`.
    static QByteArray readRequest(int node, int firstRegister, int count);
    // Function 06: `value`'s low 16 bits (-1 goes out as 0xFFFF).
    static QByteArray writeSingleRequest(int node, int registerNumber, int value);
    // Function 16: the values from `firstRegister` on.
    static QByteArray writeMultipleRequest(int node, int firstRegister, const QList<int>& values);

    // A request frame's function and data, without its node and CRC.
    static QByteArray pduOf(const QByteArray& frame) { return frame.mid(1, frame.size() - 3); }

    // The good reply of the drive to a read: node, 03, byte count, words, CRC.
    static QByteArray readReply(int node, const QList<int>& words);
    // The length of the reply to a read request (function 3).
    static int readReplyLength(const QByteArray& request)
    {
        return 5 + 2 * ((quint8(request.at(4)) << 8) | quint8(request.at(5)));
    }
    // An exception reply: node, function + 0x80, code, CRC.
    static QByteArray exceptionReply(int node, int function, int code);

    // The data words of a read reply (unsigned), taken from byte 3 on.
    static QList<quint16> replyWords(const QByteArray& reply);
};
