#include "link/ReplyReading.h"

namespace {

int lengthOf(const QByteArray& a)
{
    return static_cast<int>(a.size());
}

} // namespace

ReplyReading::ReplyReading(const QByteArray& rx, const Context& context)
    : m_rx(rx)
    , m_c(context)
    , m_bytes(reinterpret_cast<const BYTE*>(rx.constData()))
    , m_n(lengthOf(rx))
    , m_bSingleWrite(context.shape.function == FC_WRITE_SINGLE_REGISTER)
{
    findLastAnswer();
    readEcho();
    readRest();
}

int ReplyReading::run(int at, int from) const
{
    return EchoFilter::RunLength(m_bytes + at, m_n - at, m_c.frame, from);
}

bool ReplyReading::ourFrameBegunAt(int at) const
{
    const int length = m_n - at;
    return length > 0 && length < lengthOf(m_c.frame) && m_c.frame.startsWith(m_rx.mid(at));
}

void ReplyReading::findLastAnswer()
{
    // The answer that ends with the last byte, when one does. Bytes that
    // may still be our own frame coming back are left to the line: a copy
    // of it that reaches the end holds them (but for a single write's
    // whole copy, its reply's very shape), or they are its start with no
    // echo before.
    if (m_c.bSinceSend)
        m_leading = EchoFilter::Leading(m_bytes, m_n, m_c.frame);
    if (m_n == 0)
        return;
    m_nLast = FrameCodec::AnswerEnding(m_bytes, m_n, m_c.shape, &m_bLastRefusal);
    if (m_nLast < 0 || !m_c.bSinceSend || m_bLastRefusal)
        return;
    const bool singleCopy = m_bSingleWrite && m_rx.mid(m_nLast) == m_c.frame;
    if ((!singleCopy && m_leading && m_leading->nStart <= m_nLast && m_leading->nEnd == m_n) ||
        (ourFrameBegunAt(m_nLast) && !EchoBefore(m_nLast))) {
        m_bLastAnswerHeld = true;
        m_nLast = -1;
    }
}

void ReplyReading::readEcho()
{
    if (!m_c.bSinceSend)
        return;
    // Our echo comes before the answer: it is looked for in the bytes before.
    const int bound = m_nLast >= 0 ? m_nLast : m_n;
    std::optional<EchoFilter::Copy> copy =
        bound == m_n ? m_leading : EchoFilter::Leading(m_bytes, bound, m_c.frame);
    if (!copy)
        return;
    // A copy behind a copy stopped short right where it begins: the echo
    // was cut, and the copy behind is a single write's reply.
    if ((copy->bWhole || copy->bOpen) && copy->nStart > 0) {
        const auto before = EchoFilter::Leading(m_bytes, copy->nStart, m_c.frame);
        if (before && before->Sure() && before->nEnd == copy->nStart)
            copy = before;
    }
    const EchoFilter::Copy& c = *copy;
    // A whole copy is our echo, but for a single write's on a line that is
    // not known to echo: that is the drive's reply. On a line that may
    // echo, so is a copy begun or stopped short; on a line that does not,
    // such bytes may be the start of the drive's reply.
    const bool echo = c.bWhole ? (!m_bSingleWrite || m_c.bEchoes) : (m_c.bMayEcho && (c.bOpen || c.Sure()));
    if (!echo)
        return;
    // The start of a block write's frame, stopped short where the bytes
    // behind it make our node's sound reply from its start: that reply (its
    // CRC all but rules out an echo cut just there), with other bytes
    // behind it.
    if (!c.bWhole && !c.bOpen &&
        FrameCodec::Read(m_bytes + c.nStart, m_n - c.nStart, m_c.shape) == FrameCodec::Reading::Reply)
        return;
    if (c.nStart > 0)
        m_pieces.push_back({Kind::Stray, 0, c.nStart});
    m_pieces.push_back({Kind::Echo, c.nStart, c.nEnd, false, c.bOpen && c.nEnd == m_n, c.bWhole, false});
    m_nAfterEcho = c.nEnd;
}

void ReplyReading::readRest()
{
    const int size = lengthOf(m_c.frame);
    const ReplyShape& shape = m_c.shape;
    const int last = m_nLast;
    const bool refusal = m_bLastRefusal;

    const auto addReply = [&](const Piece& piece) {
        m_pieces.push_back(piece);
        if (m_nReply < 0)
            m_nReply = static_cast<int>(m_pieces.size()) - 1;
    };
    // A single write's copy is the echo on a line that echoes, but behind
    // another copy, where it is the reply.
    const auto lonelyCopy = [&](int at) { return m_bSingleWrite && m_c.bEchoes && !CopyRightBefore(at); };

    // The bytes before the last answer are read on their own: no piece of
    // them reaches into it.
    const int end = last >= 0 ? last : m_n;
    const auto runTo = [&](int at, int from = 0) {
        return EchoFilter::RunLength(m_bytes + at, end - at, m_c.frame, from);
    };
    int i = m_nAfterEcho;
    while (i < end) {
        const int copy = runTo(i);
        // A reply needs our node and a function: one byte alone is none yet.
        const FrameCodec::Reading reading =
            i + 1 < end ? FrameCodec::Read(m_bytes + i, end - i, shape) : FrameCodec::Reading::NotAReply;
        if (reading == FrameCodec::Reading::NotAReply) {
            // Our frame behind other bytes: enough of its start, or whole
            // but for its first bytes.
            int echo = copy >= EchoFilter::MIN_CUT ? copy : 0;
            bool whole = copy == size;
            for (int j = 1; echo == 0 && j <= EchoFilter::MAX_MISSING && j < size; ++j) {
                if (runTo(i, j) == size - j) {
                    echo = size - j;
                    whole = true;
                }
            }
            if (echo > 0) {
                m_pieces.push_back({Kind::Echo, i, i + echo, false, !whole && i + echo == m_n, whole, true});
                i += echo;
                continue;
            }
            m_pieces.push_back({Kind::Foreign, i, i + 1});
            ++i;
            continue;
        }
        if (reading == FrameCodec::Reading::Partial || reading == FrameCodec::Reading::Spoiled) {
            // Our frame behind other bytes, as many of its bytes as a reply
            // has: no reply spoiled.
            if (copy >= shape.length && copy > 0) {
                m_pieces.push_back({Kind::Echo, i, i + copy, false, i + copy == m_n && copy < size, copy == size, true});
                i += copy;
                continue;
            }
            if (reading == FrameCodec::Reading::Partial) {
                addReply({Kind::Begun, i, end, false, end == m_n});
                i = end;
                continue;
            }
            const bool refused = m_bytes[i + 1] == (shape.function | FC_EXCEPTION);
            const int length = refused ? FrameCodec::EXCEPTION_LENGTH : shape.length;
            addReply({Kind::Spoiled, i, i + length, refused});
            i += length;
            continue;
        }
        // A sound answer that is our own frame coming back: our whole frame
        // behind other bytes (but for a single write, whose reply is such a
        // copy), or, on a line that may echo, its start with more to come.
        if (!EchoBefore(i)) {
            if (copy == size && !m_bSingleWrite) {
                m_pieces.push_back({Kind::Echo, i, i + size, false, false, true, true});
                i += size;
                continue;
            }
            if (m_c.bMayEcho && end == m_n && ourFrameBegunAt(i)) {
                m_pieces.push_back({Kind::Echo, i, m_n, false, true, false, true});
                break;
            }
        }
        if (copy == size && lonelyCopy(i)) {
            m_pieces.push_back({Kind::Echo, i, i + size, false, false, true, true});
            i += size;
            continue;
        }
        const int length = reading == FrameCodec::Reading::Refusal ? FrameCodec::EXCEPTION_LENGTH : shape.length;
        addReply({Kind::Answer, i, i + length, reading == FrameCodec::Reading::Refusal});
        i += length;
    }
    if (last < 0)
        return;
    if (last < m_nAfterEcho) {
        m_nLast = -1;
        return;
    }
    if (run(last) == size && lonelyCopy(last)) {
        m_nLast = -1;
        m_pieces.push_back({Kind::Echo, last, m_n, false, false, true, last > 0});
        return;
    }
    m_nLastAnswer = static_cast<int>(m_pieces.size());
    addReply({Kind::Answer, last, m_n, refusal});
}

const ReplyReading::Piece* ReplyReading::EchoAtStart() const
{
    for (const Piece& p : m_pieces)
        if (p.kind == Kind::Echo && !p.behind)
            return &p;
    return nullptr;
}

int ReplyReading::AfterEcho() const
{
    return m_nAfterEcho;
}

std::optional<ReplyReading::Piece> ReplyReading::LastAnswer() const
{
    if (m_nLastAnswer < 0)
        return std::nullopt;
    return m_pieces[size_t(m_nLastAnswer)];
}

const ReplyReading::Piece* ReplyReading::Reply() const
{
    return m_nReply < 0 ? nullptr : &m_pieces[size_t(m_nReply)];
}

bool ReplyReading::ReplyRightAfterEcho() const
{
    return m_nReply >= 0 && m_pieces[size_t(m_nReply)].start == m_nAfterEcho;
}

int ReplyReading::ForeignBytes() const
{
    // Bytes before our echo came before our frame went on the line (the
    // adapter held our echo behind them): another node's, no reply.
    int count = 0;
    for (const Piece& p : m_pieces) {
        if (p.kind == Kind::Echo)
            count = 0;
        else if (p.kind == Kind::Foreign)
            count += p.end - p.start;
    }
    return count;
}

bool ReplyReading::EndsWithOurFrameBegun() const
{
    const QByteArray& frame = m_c.frame;
    for (qsizetype k = qMin(m_rx.size(), frame.size() - 1); k >= 1; --k)
        if (m_rx.right(k) == frame.left(k))
            return true;
    return false;
}

int ReplyReading::EchoEndBefore(int n) const
{
    int end = 0;
    for (const Piece& p : m_pieces)
        if (p.kind == Kind::Echo && p.end <= n)
            end = p.end;
    return end;
}

bool ReplyReading::EchoBefore(int n) const
{
    return EchoWithin(0, n);
}

bool ReplyReading::EchoWithin(int from, int to) const
{
    const int size = lengthOf(m_c.frame);
    for (int i = from; i < to; ++i) {
        if (EchoFilter::RunLength(m_bytes + i, to - i, m_c.frame) >= EchoFilter::MIN_CUT)
            return true;
        for (int j = 1; j <= EchoFilter::MAX_MISSING && j < size; ++j)
            if (EchoFilter::RunLength(m_bytes + i, to - i, m_c.frame, j) == size - j)
                return true;
    }
    return false;
}

bool ReplyReading::CopyRightBefore(int n) const
{
    if (m_c.bSinceSend) {
        const auto before = EchoFilter::Leading(m_bytes, n, m_c.frame);
        if (before && (before->bWhole || (before->Sure() && before->nEnd == n)))
            return true;
    }
    for (const Piece& p : m_pieces) {
        if (p.kind != Kind::Echo || p.end > n)
            continue;
        if (p.whole || (p.end == n && p.end - p.start >= EchoFilter::MIN_CUT))
            return true;
    }
    return m_rx.left(n).contains(m_c.frame);
}
