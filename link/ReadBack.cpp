#include "link/ReadBack.h"

#include "link/EchoFilter.h"
#include "link/ModbusRtu.h"

namespace {

const BYTE* bytesOf(const QByteArray& a)
{
    return reinterpret_cast<const BYTE*>(a.constData());
}

int sizeOf(const QByteArray& a)
{
    return static_cast<int>(a.size());
}

// The reply to a read of one register: node, function, byte count, the
// value, CRC.
constexpr int ONE_REGISTER_REPLY = 7;

} // namespace

ReadBack::ReadBack(const WireRequest& write, qint64 copyAtMs, quint64 nReadId)
    : m_write(write)
    , m_nCopyAtMs(copyAtMs)
    , m_nReadId(nReadId)
{
}

int ReadBack::LoneCopyEnd(const ReplyReading& reading)
{
    const ReplyReading::Piece* copy = nullptr;
    for (const ReplyReading::Piece& p : reading.Pieces()) {
        if (p.kind == ReplyReading::Kind::Echo && p.whole) {
            if (copy)
                return -1;
            copy = &p;
        } else if (p.kind != ReplyReading::Kind::Stray && p.kind != ReplyReading::Kind::Foreign) {
            return -1;
        }
    }
    return copy ? copy->end : -1;
}

QByteArray ReadBack::ReadOf(const QByteArray& write)
{
    QByteArray pdu;
    pdu.append(static_cast<char>(FC_READ_HOLDING_REGISTERS));
    pdu.append(write.mid(2, 2));
    pdu.append('\0');
    pdu.append('\1');
    return FrameCodec::Frame(static_cast<BYTE>(write.at(0)), pdu);
}

ReadBack::Verdict ReadBack::Answered(const QByteArray& answer, bool bEchoed, bool bEchoStopped) const
{
    const bool refusal = answer.size() > 1 && (static_cast<BYTE>(answer.at(1)) & FC_EXCEPTION) != 0;
    const bool valueHeld = !refusal && answer.size() == ONE_REGISTER_REPLY && answer.mid(3, 2) == m_write.frame.mid(4, 2);
    // The register may hold the value from the write before: its second
    // lone copy, read back behind the read's echo, shows the line hands
    // back reads and not single writes (two replies lost in a row are rare).
    if (valueHeld && (!m_write.bWrittenBefore || (bEchoed && m_write.nSends >= 2)))
        return Verdict::Done;
    return valueHeld && bEchoStopped ? Verdict::WriteAgainTwoLeft : Verdict::WriteAgain;
}

ReadBack::Verdict ReadBack::Unanswered(const QByteArray& rx, bool bLastWriteSend, bool bFirstRead,
                                       bool* pEchoStopped) const
{
    const QByteArray read = ReadOf(m_write.frame);
    const int n = sizeOf(rx);
    const BYTE* bytes = bytesOf(rx);
    const ReplyShape shape = FrameCodec::ShapeOf(read);
    const bool garbledReply = n >= 3 && !read.startsWith(rx) &&
                              (FrameCodec::Read(bytes, n, shape) == FrameCodec::Reading::Partial ||
                               (FrameCodec::WholeFrame(bytes, n) && bytes[0] != shape.node));
    *pEchoStopped = n == 0 || garbledReply;
    // Its echo and nothing else: the drive, turned slow, may answer it
    // late; it goes out once more itself, waiting longer.
    const bool echoOnly = bFirstRead && n >= EchoFilter::MIN_CUT && read.startsWith(rx);
    if (garbledReply || echoOnly || (n == 0 && bLastWriteSend))
        return Verdict::ReadAgain;
    return Verdict::WriteAgain;
}

bool ReadBack::SpoiledShowsEchoStopped(const ReplyReading& reading, int nStart)
{
    return nStart == 0 && !reading.EchoAtStart();
}

ReadBack::WriteAnswer ReadBack::LateWriteAnswer(const QByteArray& rx, int* pStart) const
{
    if (rx.endsWith(m_write.frame)) {
        *pStart = sizeOf(rx) - sizeOf(m_write.frame);
        return WriteAnswer::Reply;
    }
    bool refusal = false;
    const int start = FrameCodec::AnswerEnding(bytesOf(rx), sizeOf(rx), m_write.shape, &refusal);
    if (start >= 0 && refusal) {
        *pStart = start;
        return WriteAnswer::Refusal;
    }
    return WriteAnswer::None;
}
