#include "tests/scenario/ScenarioWire.h"

#include "tests/drive/ModbusFrame.h"
#include "tests/scenario/ScenarioRandom.h"
#include "tests/scenario/ScenarioTrace.h"
#include "tests/scenario/VirtualDrive.h"
#include "tests/support/VirtualLine.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr qint64 MS = 1000;
constexpr qint64 SECOND = 1000 * MS;
// A drive that answers in time has its reply on the line this long before
// the second after the send is over.
constexpr qint64 IN_TIME_MARGIN = 15 * MS;
// The longest pause inside a reply that comes in pieces: shorter than the
// quiet after which the master takes a reply as cut short (a longer pause
// makes a reply cut short, then bytes of nothing).
constexpr int MAX_PAUSE_MS = 150;

bool isReplyFault(LineFault f)
{
    return f != LineFault::LostRequest && f != LineFault::Unsolicited && f != LineFault::LineLoss;
}

} // namespace

ScenarioWire::ScenarioWire(VirtualTime& time, VirtualLine& line, VirtualDrive& drive, ScenarioRandom& random,
                           const ScenarioSetup& setup, ScenarioTrace& trace, LineLog& log)
    : m_time(time)
    , m_line(line)
    , m_drive(drive)
    , m_random(random)
    , m_setup(setup)
    , m_trace(trace)
    , m_log(log)
{
    for (LineFault f : setup.faults)
        if (isReplyFault(f))
            m_replyFaults.append(f);
    m_line.SetWriteHandler([this](const QByteArray& frame) { onMasterWrite(frame); });
    m_line.SetDeliveryHandler([this](const QByteArray& bytes) { m_trace.Add(ScenarioTrace::TO_MASTER, QString(), bytes); });
}

// ---------------------------------------------------------------- master to drive

void ScenarioWire::onMasterWrite(const QByteArray& frame)
{
    const qint64 now = m_time.NowUs();
    const int send = m_log.AddSend(now, frame);
    m_trace.Add("master", QStringLiteral("send #%1").arg(send), frame);
    const QByteArray echo = echoOf(frame);
    ++m_framesOnLine;
    if (!echo.isEmpty())
        feed(now, echo);

    // Now and then a frame is spoiled: the request never reaches the drive,
    // or the drive's reply comes spoiled.
    const bool lossPossible = m_setup.Has(LineFault::LostRequest);
    const int kinds = m_replyFaults.size() + (lossPossible ? 1 : 0);
    // A request's resends come after its time-out: when one of its sends
    // got a late reply, the drive is not late again on the next (a reply
    // late on two sends of one request is more than the master can tell
    // from the reply to the request after it).
    const bool resendOfLate = m_lateFrame == frame;
    if (!resendOfLate)
        m_lateFrame.clear();
    if (kinds > 0 && m_random.chance(m_setup.faultPerMille)) {
        const int k = m_random.between(0, kinds - 1);
        if (k < m_replyFaults.size() && m_replyFaults[k] == LineFault::LateReply && resendOfLate) {
            // No second late reply for the same request.
        } else if (k == m_replyFaults.size()) {
            m_trace.Add("fault", QStringLiteral("the drive never gets send #%1").arg(send));
            m_log.Spoiled(send, "lost on its way");
            return;
        } else {
            m_faultOf.insert(send, m_replyFaults[k]);
            if (m_replyFaults[k] == LineFault::LateReply)
                m_lateFrame = frame;
            m_trace.Add("fault", QStringLiteral("the reply to send #%1 will be spoiled: %2")
                                     .arg(send)
                                     .arg(ScenarioSetup::Name(m_replyFaults[k])));
        }
    }
    // The drive takes a frame once it has come whole and the line has
    // been quiet for three and a half characters.
    const qint64 arrives = now + wireUs(frame.size()) + (m_setup.paced ? m_setup.CharUs() * 7 / 2 : 0);
    m_time.schedule(arrives, [this, send, frame] { driveReceives(send, frame); });
}

QByteArray ScenarioWire::echoOf(const QByteArray& frame)
{
    const bool first = m_framesOnLine == 0;
    switch (m_setup.echo) {
    case EchoMode::None:
        return {};
    case EchoMode::EveryFrame:
        return frame;
    case EchoMode::ZeroBefore:
        return QByteArray(1, '\0') + frame;
    case EchoMode::FirstNotEchoed:
        return first ? QByteArray() : frame;
    case EchoMode::FirstEchoCutHead:
        return first ? frame.mid(1) : frame;
    case EchoMode::FfBeforeSome:
        return m_random.chance(300) ? QByteArray(1, '\xff') + frame : frame;
    case EchoMode::AfterFirstRead: {
        const quint64 session = m_line.Session();
        if (m_sessionsWithRead.contains(session))
            return frame;
        if (frame.size() > 1 && frame.at(1) == char(0x03))
            m_sessionsWithRead.insert(session);
        return {};
    }
    }
    return {};
}

qint64 ScenarioWire::feed(qint64 atUs, const QByteArray& bytes)
{
    if (!m_setup.paced) {
        m_line.FeedAt(atUs, bytes);
        return atUs;
    }
    // A paced line hands the bytes on in groups, each once its last byte
    // has come, as a UART's buffer does.
    qint64 t = atUs;
    for (qsizetype at = 0; at < bytes.size(); at += m_setup.fifoBytes) {
        const QByteArray chunk = bytes.mid(at, m_setup.fifoBytes);
        t += chunk.size() * m_setup.CharUs();
        m_line.FeedAt(t, chunk);
    }
    return t;
}

// ---------------------------------------------------------------- the drive

int ScenarioWire::replyLength(const QByteArray& request)
{
    if (request.size() >= 6 && request.at(1) == char(0x03))
        return ModbusFrame::readReplyLength(request);
    return 8;
}

void ScenarioWire::driveReceives(int send, const QByteArray& frame)
{
    m_queue.append({send, frame});
    if (!m_driveBusy)
        driveTakesNext();
}

void ScenarioWire::driveTakesNext()
{
    if (m_queue.isEmpty()) {
        m_driveBusy = false;
        return;
    }
    m_driveBusy = true;
    const Received r = m_queue.takeFirst();
    const qint64 now = m_time.NowUs();
    const qint64 sentAt = m_log.Sends()[size_t(r.send)].atUs;
    const std::optional<LineFault> fault =
        m_faultOf.contains(r.send) ? std::optional<LineFault>(m_faultOf.take(r.send)) : std::nullopt;
    const bool write = r.frame.size() > 1 && r.frame.at(1) != char(0x03);

    qint64 delay = m_random.between(0, 5000);
    if (m_setup.slow) {
        const int base = write ? m_setup.writeDelayMs : m_setup.readDelayMs;
        delay = qMax(0, base + m_random.between(-m_setup.jitterMs, m_setup.jitterMs)) * MS;
    }
    if (fault == LineFault::LateReply) {
        // Later than a second after the send, within two: a reply later
        // still cannot be told from the reply to a request of its shape
        // sent meanwhile.
        delay = qMax<qint64>(0, sentAt + m_random.between(1100, 2000) * MS - now -
                                    wireUs(replyLength(r.frame)));
    } else {
        // A drive that answers in time answers within the second after the
        // send, its reply's wire time and any pauses in it included.
        const qint64 bound = sentAt + SECOND - IN_TIME_MARGIN - now - wireUs(replyLength(r.frame)) -
                             (fault == LineFault::Split ? 2 * MAX_PAUSE_MS * MS : 0);
        delay = qBound<qint64>(0, delay, qMax<qint64>(0, bound));
    }
    m_time.schedule(now + delay, [this, r, fault] { driveAnswers(r, fault); });
}

void ScenarioWire::driveAnswers(const Received& r, std::optional<LineFault> fault)
{
    const int refusal = fault == LineFault::Refusal ? m_random.between(1, 4) : 0;
    const VirtualDrive::Answer a = m_drive.Take(r.frame, refusal);
    if (!a.heard) {
        m_trace.Add("drive", QStringLiteral("ignores send #%1").arg(r.send));
        driveTakesNext();
        return;
    }
    QByteArray reply = a.reply;
    QList<Piece> pieces;
    bool sound = true;
    QString what;
    switch (fault.value_or(LineFault::LostRequest)) {
    case LineFault::BadCrc:
        reply[reply.size() - 1] = char(~reply.at(reply.size() - 1));
        reply[reply.size() - 2] = char(~reply.at(reply.size() - 2));
        sound = false;
        what = QStringLiteral("bad CRC");
        break;
    case LineFault::CutShort:
        reply.chop(m_random.between(1, int(reply.size()) - 1));
        sound = false;
        what = QStringLiteral("cut short");
        break;
    case LineFault::OtherNode:
        reply[0] = char(m_drive.Node() % 247 + 1);
        reply = ModbusFrame::withCrc(reply.left(reply.size() - 2));
        sound = false;
        what = QStringLiteral("from node %1").arg(quint8(reply.at(0)));
        break;
    case LineFault::Refusal:
        what = QStringLiteral("refused (%1)").arg(refusal);
        break;
    case LineFault::NoiseBefore: {
        QByteArray noise;
        const int n = m_random.between(1, 6);
        for (int i = 0; i < n; ++i)
            noise.append(char(m_random.between(0, 255)));
        pieces.append({noise, 0});
        what = QStringLiteral("noise before");
        break;
    }
    case LineFault::LateReply:
        what = QStringLiteral("late");
        break;
    default:
        break;
    }
    if (fault == LineFault::Split && reply.size() > 1) {
        const int parts = m_random.between(2, qMin(3, int(reply.size())));
        qsizetype at = 0;
        for (int p = 0; p < parts; ++p) {
            const qsizetype left = reply.size() - at;
            const qsizetype n = p == parts - 1 ? left : m_random.between(1, int(left) - (parts - 1 - p));
            pieces.append({reply.mid(at, n), p == 0 ? 0 : m_random.between(2, MAX_PAUSE_MS) * MS});
            at += n;
        }
        what = QStringLiteral("split in %1").arg(parts);
    } else {
        pieces.append({reply, 0});
    }
    if (!what.isEmpty())
        m_log.Spoiled(r.send, what.toLatin1());
    m_trace.Add("drive", QStringLiteral("answers send #%1%2").arg(r.send).arg(what.isEmpty() ? QString()
                                                                                               : QStringLiteral(", ") + what),
                a.reply);
    const qint64 end = transmit(pieces);
    if (end - m_log.Sends()[size_t(r.send)].atUs > SECOND)
        m_log.DriveLate(r.send);
    // One request at a time: the next once this reply is on the line.
    const quint64 session = m_line.Session();
    const int send = r.send;
    m_time.schedule(end, [this, sound, session, send] {
        if (sound && m_line.IsOpen() && m_line.Session() == session)
            m_log.SoundReply(send, m_time.NowUs());
        driveTakesNext();
    });
}

qint64 ScenarioWire::transmit(const QList<Piece>& pieces)
{
    qint64 t = qMax(m_time.NowUs(), m_txFreeUs);
    for (const Piece& p : pieces) {
        t += p.gapBeforeUs;
        t = feed(t, p.bytes);
    }
    m_txFreeUs = t;
    return t;
}

// ---------------------------------------------------------------- line faults

void ScenarioWire::StartLineFaults(qint64 untilUs)
{
    if (m_setup.Has(LineFault::Unsolicited))
        m_time.scheduleIn(m_random.between(300, 5000) * MS, [this, untilUs] { unsolicitedFrame(untilUs); });
    if (m_setup.Has(LineFault::LineLoss))
        m_time.scheduleIn(m_random.between(3000, 40000) * MS, [this, untilUs] { loseLine(untilUs); });
}

void ScenarioWire::unsolicitedFrame(qint64 untilUs)
{
    // A request to another node, or another node's reply.
    const int node = (m_drive.Node() + m_random.between(1, 245)) % 247 + 1;
    QByteArray frame;
    if (m_random.chance(500)) {
        frame = ModbusFrame::readRequest(node, m_random.between(1, 2000), m_random.between(1, 30));
    } else {
        QList<int> words;
        for (int i = m_random.between(1, 12); i > 0; --i)
            words << m_random.between(0, 0xFFFF);
        frame = ModbusFrame::readReply(node, words);
    }
    m_trace.Add("other", QStringLiteral("a frame of node %1 on the line").arg(node), frame);
    transmit({{frame, 0}});
    if (m_time.NowUs() < untilUs)
        m_time.scheduleIn(m_random.between(300, 5000) * MS, [this, untilUs] { unsolicitedFrame(untilUs); });
}

void ScenarioWire::loseLine(qint64 untilUs)
{
    m_trace.Add("fault", QStringLiteral("the port goes away"));
    m_log.LineLost(m_time.NowUs());
    m_line.Lose();
    m_time.scheduleIn(m_random.between(200, 4000) * MS, [this, untilUs] {
        m_trace.Add("fault", QStringLiteral("the port is there again"));
        m_line.SetPresent(true);
        if (m_time.NowUs() < untilUs)
            m_time.scheduleIn(m_random.between(8000, 40000) * MS, [this, untilUs] { loseLine(untilUs); });
    });
}
