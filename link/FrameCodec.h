#pragma once
// Modbus RTU frames as the master sends and takes them: the CRC, the frame
// of a request, the shape of its reply, and what a run of received bytes
// makes of that reply.
#include <QByteArray>

#include "link/ModbusRtu.h"

// What the reply to a request looks like.
struct ReplyShape
{
    BYTE node = 0;     // the node the request went to
    int function = 0;  // the request's function code
    int length = 0;    // bytes of the sound reply
    // A write's reply names the write: a single write's repeats its
    // register and value, a block write's its start address and register
    // count; those four bytes of the request (empty for a read).
    QByteArray head;

    bool operator==(const ReplyShape&) const = default;
};

class FrameCodec
{
public:
    static constexpr int EXCEPTION_LENGTH = 5;  // node, function | 0x80, code, CRC
    static constexpr int MAX_REPLY_LENGTH = 200;  // the longest reply taken

    // CRC-16 of Modbus (table method) of nLength bytes; the low 16 bits of
    // nInit seed it (0xFFFF). The result holds the byte sent first (the
    // CRC's low byte) in its high half.
    static unsigned short Crc16(const BYTE* p, int nLength, unsigned nInit);
    // The bytes are a whole frame: at least four, the last two its CRC.
    static bool WholeFrame(const BYTE* bytes, int length);

    // The frame of the request pdu (function code, then its data: 03 and 06
    // with address and count or value, 16 with address, count, byte count
    // and values) for the node (1 to 247): node, pdu, CRC. Empty when the
    // link does not send such a request or cannot take its reply.
    static QByteArray Frame(int node, const QByteArray& pdu);
    // The shape of the reply to a frame Frame() made.
    static ReplyShape ShapeOf(const QByteArray& frame);

    // What bytes make of the reply to a request of that shape, read from
    // their start (bytes beyond the reply's length are not looked at): no
    // such reply (another node, function, byte count, or a write's register
    // and value, or start address and count); its start, more to come; the reply or the drive's
    // refusal with a wrong CRC, or the reply with one of those spoiled (its
    // length, and the CRC right for the reply's); the reply; the drive's
    // refusal.
    enum class Reading { NotAReply, Partial, Spoiled, Reply, Refusal };
    static Reading Read(const BYTE* bytes, int length, const ReplyShape& shape);

    // The reply or refusal, sound, that ends with the last of the bytes:
    // where it starts (*pRefusal tells which), or -1.
    static int AnswerEnding(const BYTE* bytes, int length, const ReplyShape& shape, bool* pRefusal);
};
