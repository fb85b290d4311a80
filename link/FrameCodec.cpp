#include "link/FrameCodec.h"

#include <vector>

namespace {

// CRC-16 of Modbus by the table method: for each byte the high table gives
// the new high register, the low table the new low register.
struct CrcTables
{
    BYTE hi[256];
    BYTE lo[256];
    constexpr CrcTables()
        : hi()
        , lo()
    {
        for (int i = 0; i < 256; ++i) {
            unsigned crc = static_cast<unsigned>(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? (crc >> 1) ^ 0xA001u : crc >> 1;
            hi[i] = static_cast<BYTE>(crc & 0xFF);
            lo[i] = static_cast<BYTE>(crc >> 8);
        }
    }
};
constexpr CrcTables CRC_TABLES;

bool crcOk(const BYTE* bytes, int length)
{
    const unsigned short crc = FrameCodec::Crc16(bytes, length - 2, 0xFFFF);
    return bytes[length - 2] == (crc >> 8) && bytes[length - 1] == (crc & 0xFF);
}

// The length of the reply to the request pdu, or 0 when the link does not
// send such a request or cannot take its reply.
int replyLength(const QByteArray& pdu)
{
    if (pdu.size() < 5)
        return 0;
    const auto byte = [&](int i) { return static_cast<BYTE>(pdu.at(i)); };
    const int word = byte(3) * 256 + byte(4);  // count, or the value of a single write
    switch (byte(0)) {
    case FC_READ_HOLDING_REGISTERS:
        if (pdu.size() != 5 || word < 1 || 2 * word + 5 > FrameCodec::MAX_REPLY_LENGTH)
            return 0;
        return 2 * word + 5;
    case FC_WRITE_SINGLE_REGISTER:
        return pdu.size() == 5 ? 8 : 0;
    case FC_WRITE_MULTIPLE_REGISTERS:
        if (word < 1 || pdu.size() < 6 || byte(5) != 2 * word || pdu.size() != 6 + 2 * word)
            return 0;
        return 8;
    default:
        return 0;
    }
}

} // namespace

unsigned short FrameCodec::Crc16(const BYTE* p, int nLength, unsigned nInit)
{
    BYTE hi = static_cast<BYTE>((nInit >> 8) & 0xFF);
    BYTE lo = static_cast<BYTE>(nInit & 0xFF);
    for (int i = 0; i < nLength; ++i) {
        const BYTE index = hi ^ p[i];
        hi = lo ^ CRC_TABLES.hi[index];
        lo = CRC_TABLES.lo[index];
    }
    return static_cast<unsigned short>((hi << 8) | lo);
}

bool FrameCodec::WholeFrame(const BYTE* bytes, int length)
{
    return length >= 4 && crcOk(bytes, length);
}

QByteArray FrameCodec::Frame(int node, const QByteArray& pdu)
{
    if (node < 1 || node > 247 || replyLength(pdu) == 0)
        return {};
    QByteArray frame;
    frame.reserve(pdu.size() + 3);
    frame.append(static_cast<char>(node));
    frame.append(pdu);
    const unsigned short crc =
        Crc16(reinterpret_cast<const BYTE*>(frame.constData()), static_cast<int>(frame.size()), 0xFFFF);
    frame.append(static_cast<char>(crc >> 8));
    frame.append(static_cast<char>(crc & 0xFF));
    return frame;
}

ReplyShape FrameCodec::ShapeOf(const QByteArray& frame)
{
    ReplyShape shape;
    if (frame.size() < 3)
        return shape;
    shape.node = static_cast<BYTE>(frame.at(0));
    shape.function = static_cast<BYTE>(frame.at(1));
    shape.length = replyLength(frame.mid(1, frame.size() - 3));
    if (shape.function != FC_READ_HOLDING_REGISTERS && frame.size() >= 6)
        shape.head = frame.mid(2, 4);
    return shape;
}

namespace {

// Bytes of the reply's length whose CRC is right once its node, function
// and (for a read) byte count or (for a write) the four bytes naming the
// write are the reply's: the drive's reply with one of those spoiled on
// its way. Another node's frame of that length passes only by chance (one
// in 65536), and so does ours if all the bytes there are make a sound
// frame as they stand: those are another node's frame. (Taken for our
// reply, they would send the request again while the drive is still
// answering it.)
bool headerSpoiled(const BYTE* bytes, int length, const ReplyShape& shape)
{
    if (shape.length < 5 || length < shape.length)
        return false;
    std::vector<BYTE> ours(bytes, bytes + shape.length);
    ours[0] = shape.node;
    ours[1] = shape.function;
    if (shape.function == FC_READ_HOLDING_REGISTERS)
        ours[2] = static_cast<BYTE>(shape.length - 5);
    for (int i = 0; i < shape.head.size() && 2 + i < shape.length - 2; ++i)
        ours[size_t(2 + i)] = static_cast<BYTE>(shape.head.at(i));
    return crcOk(ours.data(), shape.length) && !FrameCodec::WholeFrame(bytes, length);
}

} // namespace

FrameCodec::Reading FrameCodec::Read(const BYTE* bytes, int length, const ReplyShape& shape)
{
    if (length >= 1 && bytes[0] != shape.node)
        return headerSpoiled(bytes, length, shape) ? Reading::Spoiled : Reading::NotAReply;
    if (length < 1)
        return Reading::NotAReply;
    if (length < 2)
        return Reading::Partial;
    if (bytes[1] == (shape.function | FC_EXCEPTION)) {
        if (length < EXCEPTION_LENGTH)
            return Reading::Partial;
        return crcOk(bytes, EXCEPTION_LENGTH) ? Reading::Refusal : Reading::Spoiled;
    }
    if (bytes[1] != shape.function)
        return headerSpoiled(bytes, length, shape) ? Reading::Spoiled : Reading::NotAReply;
    if (shape.function == FC_READ_HOLDING_REGISTERS && length >= 3 && bytes[2] != shape.length - 5)
        return headerSpoiled(bytes, length, shape) ? Reading::Spoiled : Reading::NotAReply;
    for (int i = 0; i < shape.head.size() && 2 + i < length; ++i)
        if (bytes[2 + i] != static_cast<BYTE>(shape.head.at(i)))
            return headerSpoiled(bytes, length, shape) ? Reading::Spoiled : Reading::NotAReply;
    if (length < shape.length)
        return Reading::Partial;
    return crcOk(bytes, shape.length) ? Reading::Reply : Reading::Spoiled;
}

int FrameCodec::AnswerEnding(const BYTE* bytes, int length, const ReplyShape& shape, bool* pRefusal)
{
    if (shape.length > 0 && length >= shape.length &&
        Read(bytes + length - shape.length, shape.length, shape) == Reading::Reply) {
        *pRefusal = false;
        return length - shape.length;
    }
    if (length >= EXCEPTION_LENGTH &&
        Read(bytes + length - EXCEPTION_LENGTH, EXCEPTION_LENGTH, shape) == Reading::Refusal) {
        *pRefusal = true;
        return length - EXCEPTION_LENGTH;
    }
    return -1;
}
