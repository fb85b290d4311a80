#include "tests/scenario/ScenarioWire.h"

#include "tests/drive/ModbusFrame.h"
#include "tests/scenario/ScenarioRandom.h"
#include "tests/scenario/ScenarioTrace.h"
#include "tests/scenario/VirtualDrive.h"
#include "tests/support/VirtualLine.h"
#include "tests/support/VirtualTime.h"

#include <utility>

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
// A reply later than this after its send may be taken for the reply to a
// later request of its shape (the link cannot tell): a drive late once
// throws away a request it would answer later still.
constexpr qint64 LATEST_REPLY = 2 * SECOND - IN_TIME_MARGIN;

int word(const QByteArray& f, int at)
{
    return (quint8(f.at(at)) << 8) | quint8(f.at(at + 1));
}

bool isReplyFault(LineFault f)
{
    return f != LineFault::LostRequest && f != LineFault::Unsolicited && f != LineFault::LineLoss;
}

} // namespace

ScenarioWire::ScenarioWire(VirtualTime& time, VirtualLine& line, VirtualDrive& drive, ScenarioRandom& random,
                           ScenarioRandom& later, ScenarioRandom& newer, ScenarioRandom& newest,
                           const ScenarioSetup& setup, ScenarioTrace& trace, LineLog& log)
    : m_time(time)
    , m_line(line)
    , m_drive(drive)
    , m_random(random)
    , m_later(later)
    , m_newer(newer)
    , m_newest(newest)
    , m_setup(setup)
    , m_trace(trace)
    , m_log(log)
    , m_echo(setup.echo)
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
    if (m_txSend >= 0 && now >= m_txFromUs && now < m_txFreeUs)
        collided(m_txSend, send);
    else if (m_txSend < 0 && now >= m_txFromUs && now < m_txFreeUs)
        garbled(send);
    // The link knows the line echoes from the echo of a frame other than a
    // single write, come back whole (not mixed with another transmitter's
    // bytes): a single write echoed while the last other frame went without
    // such an echo is where the adapter's echo began for the link, which
    // may take that echo for the drive's reply.
    if (frame.size() != 8 || frame.at(1) != char(0x06)) {
        // Nor does the echo of a frame sent again: its copy may as well be
        // the reply to the send before, for the link.
        m_echoShown = !echo.isEmpty() && !m_garbled.contains(send) && frame != m_lastFrame;
        m_echoShownBy = send;
        m_echoStartLogged = false;
    } else if (!echo.isEmpty() && !m_echoShown && !m_echoStartLogged) {
        m_log.EchoStarted(now);
        m_echoStartLogged = true;
    } else if (echo.isEmpty() && m_echo == EchoMode::ComesAndGoes) {
        // Where the echo comes and goes from one frame to the next, a single
        // write's reply alone shows the link a line that does not echo as
        // well as any other frame does.
        m_echoShown = false;
        m_echoStartLogged = false;
    }
    m_masterBusyUntilUs = now + wireUs(frame.size());
    m_masterSend = send;
    if (!echo.isEmpty()) {
        m_log.Echoed(send);
        feed(now, echo);
    }

    // Now and then a frame is spoiled: the request never reaches the drive,
    // or the drive's reply comes spoiled.
    const bool lossPossible = m_setup.Has(LineFault::LostRequest);
    const int kinds = m_replyFaults.size() + (lossPossible ? 1 : 0);
    // A request's resends come after its time-out: when one of its sends
    // got a late reply, the drive is not late again on the next (a reply
    // late on two sends of one request is more than the master can tell
    // from the reply to the request after it).
    const bool resendOfLate = m_lateFrame == frame;
    const bool resend = m_lastFrame == frame;
    m_lastFrame = frame;
    if (!resendOfLate)
        m_lateFrame.clear();
    if (kinds > 0 && m_setup.FaultsAt(now) && m_random.chance(m_setup.faultPerMille)) {
        const int k = m_random.between(0, kinds - 1);
        if (k < m_replyFaults.size() && m_replyFaults[k] == LineFault::LateReply && (resendOfLate || resend)) {
            // No second late reply for the same request, and none to a
            // resend: a drive that answered a request's first send in its
            // time and is more than a second late with the next has
            // changed its time more than the master can tell from the
            // reply before.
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
    switch (m_echo) {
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
    case EchoMode::ComesAndGoes:
        return m_newest.chance(m_setup.echoPerMille) ? frame : QByteArray();
    case EchoMode::NotSingleWrites:
        return frame.size() > 1 && frame.at(1) == char(0x06) ? QByteArray() : frame;
    }
    return {};
}

qint64 ScenarioWire::feed(qint64 atUs, const QByteArray& bytes, qint64* wireEndUs)
{
    // A paced line hands the bytes on in groups, each once its last byte
    // has come, as a UART's buffer does.
    QList<QPair<qint64, QByteArray>> groups;
    if (!m_setup.paced) {
        groups.append({atUs, bytes});
    } else {
        qint64 t = atUs;
        for (qsizetype at = 0; at < bytes.size(); at += m_setup.fifoBytes) {
            const QByteArray chunk = bytes.mid(at, m_setup.fifoBytes);
            t += chunk.size() * m_setup.CharUs();
            groups.append({t, chunk});
        }
    }
    const qint64 end = groups.isEmpty() ? atUs : groups.last().first;
    if (wireEndUs)
        *wireEndUs = end;
    if (m_setup.holdMs <= 0) {
        for (const auto& g : groups)
            m_line.FeedAt(g.first, g.second);
        return end;
    }
    // The adapter holds what comes to it until its next tick, or until it
    // holds holdBytes.
    const quint64 session = m_line.Session();
    for (const auto& g : groups) {
        const QByteArray chunk = g.second;
        m_time.schedule(g.first, [this, session, chunk] { adapterTakes(session, chunk); });
    }
    return nextTick(end);
}

qint64 ScenarioWire::nextTick(qint64 atUs) const
{
    const qint64 tick = m_setup.holdMs * MS;
    return (atUs / tick + 1) * tick;
}

void ScenarioWire::adapterTakes(quint64 session, const QByteArray& bytes)
{
    if (!m_line.IsOpen() || m_line.Session() != session)
        return;
    if (m_heldSession != session) {
        m_held.clear();
        m_onHandOn.clear();
        m_heldSession = session;
    }
    m_held += bytes;
    if (m_held.size() >= m_setup.holdBytes) {
        handOn();
        return;
    }
    if (!m_tickPending) {
        m_tickPending = true;
        m_time.schedule(nextTick(m_time.NowUs()), [this] {
            m_tickPending = false;
            handOn();
        });
    }
}

void ScenarioWire::handOn()
{
    if (m_held.isEmpty())
        return;
    if (m_line.IsOpen() && m_line.Session() == m_heldSession)
        m_line.FeedAt(m_time.NowUs(), m_held);
    m_held.clear();
    for (const auto& handedOn : std::exchange(m_onHandOn, {}))
        handedOn();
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
    if (m_garbled.contains(send)) {
        m_faultOf.remove(send);
        m_trace.Add("drive", QStringLiteral("send #%1 came garbled: nothing taken").arg(send));
        return;
    }
    if (m_driveBusy && m_setup.discardsWhenBusy) {
        m_faultOf.remove(send);
        m_log.Discarded(send);
        m_trace.Add("drive", QStringLiteral("busy: throws away send #%1").arg(send));
        return;
    }
    m_queue.append({send, frame});
    if (!m_driveBusy)
        driveTakesNext();
}

void ScenarioWire::driveTakesNext()
{
    if (m_queue.isEmpty()) {
        m_driveBusy = false;
        m_backlogLate = false;
        m_log.DriveIdle(m_time.NowUs());
        return;
    }
    m_driveBusy = true;
    Received r = m_queue.takeFirst();
    const qint64 now = m_time.NowUs();
    r.takenUs = now;
    m_log.Taken(r.send, now);
    const qint64 sentAt = m_log.Sends()[size_t(r.send)].atUs;
    std::optional<LineFault> fault =
        m_faultOf.contains(r.send) ? std::optional<LineFault>(m_faultOf.take(r.send)) : std::nullopt;
    const bool write = r.frame.size() > 1 && r.frame.at(1) != char(0x03);
    const qint64 replyWire = wireUs(replyLength(r.frame));

    qint64 delay = m_random.between(0, 5000);
    if (m_setup.slow) {
        const int base = write ? m_setup.writeDelayMs : m_setup.readDelayMs;
        delay = qMax(0, base + m_random.between(-m_setup.jitterMs, m_setup.jitterMs)) * MS;
    }
    // The later kinds: a slow stretch, slow long reads, slow writes, a
    // write committed to memory.
    if (const SlowStretch* stretch = m_setup.StretchAt(now)) {
        delay = qMax(0, stretch->delayMs + m_later.between(-m_setup.stretchJitterMs, m_setup.stretchJitterMs)) * MS;
    } else if (const std::optional<qint64> newer = newerDelayUs(now, delay)) {
        delay = *newer;
    } else if (!write && m_setup.longReadAbove > 0 && r.frame.size() >= 6 && word(r.frame, 4) > m_setup.longReadAbove) {
        delay = (m_setup.longReadMs + m_later.between(0, 30)) * MS;
    } else if (write && m_setup.slowWritesMs > 0) {
        delay = (m_setup.slowWritesMs + m_later.between(0, 50)) * MS;
    }
    int commitMs = 0;
    if (r.frame.size() == 8 && r.frame.at(1) == char(0x06) && m_setup.commitPerMille > 0 &&
        m_later.chance(m_setup.commitPerMille))
        commitMs = m_later.chance(500) ? 800 : m_later.between(1000, 1200);

    if (fault == LineFault::LateReply) {
        // Later than a second after the send, within two: a reply later
        // still cannot be told from the reply to a request of its shape
        // sent meanwhile. A request that waited in the drive's queue past
        // that time gets no late reply.
        const qint64 lateAt = sentAt + m_random.between(1100, 2000 - m_setup.holdMs) * MS;
        if (lateAt < now + replyWire) {
            m_trace.Add("fault", QStringLiteral("no late reply to send #%1: it waited in the drive's queue").arg(r.send));
            fault.reset();
        } else {
            delay = lateAt - now - replyWire;
            r.late = true;
        }
    }
    if (fault == LineFault::LateReply) {
    } else if (commitMs > 0) {
        // Committing a parameter to memory, the drive answers this write
        // late (or nearly), but within two seconds of the send.
        delay = qBound<qint64>(0, commitMs * MS, sentAt + LATEST_REPLY - now - replyWire);
        r.late = delay + replyWire > SECOND;
        m_trace.Add("drive", QStringLiteral("commits send #%1 to memory (%2 ms)").arg(r.send).arg(delay / MS));
    } else {
        // The drive answers within the second after it takes the request,
        // its reply's wire time, any pauses in it and the adapter's holding
        // included.
        const qint64 bound = SECOND - IN_TIME_MARGIN - m_setup.holdMs * MS - replyWire -
                             (fault == LineFault::Split ? 2 * MAX_PAUSE_MS * MS : 0);
        delay = qBound<qint64>(0, delay, qMax<qint64>(0, bound));
    }
    if (m_backlogLate) {
        // Taken late, behind a late reply: late too; one that would come
        // later than the link can tell is thrown away.
        m_log.DriveLate(r.send);
        if (now + delay + replyWire > sentAt + LATEST_REPLY - m_setup.holdMs * MS) {
            m_log.Spoiled(r.send, "thrown away behind a late reply");
            m_trace.Add("drive", QStringLiteral("throws away send #%1, taken too late behind a late reply").arg(r.send));
            driveTakesNext();
            return;
        }
    }
    if (r.late)
        m_backlogLate = true;
    m_time.schedule(now + delay, [this, r, fault] { driveAnswers(r, fault); });
}

void ScenarioWire::driveAnswers(const Received& r, std::optional<LineFault> fault)
{
    const int refusal = fault == LineFault::Refusal ? m_random.between(1, 4) : 0;
    if (r.frame.size() == 8 && r.frame.at(1) == char(0x06) &&
        m_drive.Register(word(r.frame, 2) + 1) == quint16(word(r.frame, 4)))
        m_log.HeldAlready(r.send);
    const VirtualDrive::Answer a = m_drive.Take(r.frame, refusal);
    if (!a.heard) {
        m_trace.Add("drive", QStringLiteral("ignores send #%1").arg(r.send));
        driveTakesNext();
        return;
    }
    m_log.Answered(r.send, m_time.NowUs());
    if (a.refused)
        m_log.Refused(r.send);
    else
        m_log.CarriedOut(r.send);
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
    case LineFault::SpoiledData: {
        // A data byte (not the node, function or byte count: a write's
        // register and value are its data), the CRC left as it was.
        const int first = reply.size() > 1 && reply.at(1) == char(0x03) ? 3 : 2;
        if (reply.size() >= first + 3) {
            const int at = m_newer.between(first, int(reply.size()) - 3);
            reply[at] = char(reply.at(at) ^ m_newer.between(1, 255));
            sound = false;
            what = QStringLiteral("data byte %1 spoiled").arg(at);
        }
        break;
    }
    case LineFault::SpoiledHead:
        if (reply.size() >= 4) {
            const int at = m_later.between(0, 2);
            reply[at] = char(reply.at(at) ^ m_later.between(1, 255));
            sound = false;
            what = QStringLiteral("%1 spoiled").arg(at == 0 ? QStringLiteral("node")
                                                    : at == 1 ? QStringLiteral("function")
                                                              : QStringLiteral("third byte"));
        }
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
    qint64 wireEnd = 0;
    const qint64 reached = transmit(pieces, &wireEnd, r.send);
    if (r.late || wireEnd - r.takenUs > SECOND)
        m_log.DriveLate(r.send);
    const quint64 session = m_line.Session();
    const int send = r.send;
    auto logSound = [this, sound, session, send] {
        if (sound && !m_collided.contains(send) && m_line.IsOpen() && m_line.Session() == session)
            m_log.SoundReply(send, m_time.NowUs());
    };
    // One request at a time: the next once this reply is on the line.
    if (reached == wireEnd) {
        m_time.schedule(wireEnd, [this, logSound] {
            logSound();
            driveTakesNext();
        });
    } else if (m_setup.holdMs > 0) {
        // The adapter hands the reply on at its tick, or sooner once it
        // holds enough bytes.
        m_time.schedule(wireEnd, [this, logSound] {
            if (m_held.isEmpty())
                logSound();
            else
                m_onHandOn.push_back(logSound);
            driveTakesNext();
        });
    } else {
        m_time.schedule(reached, logSound);
        m_time.schedule(wireEnd, [this] { driveTakesNext(); });
    }
}

void ScenarioWire::collided(int replyTo, int send)
{
    // Two transmitters on a two-wire line at once: the reply is spoiled,
    // whatever the adapter then hands on, and the drive, sending, reads
    // nothing of the master's frame.
    m_collided.insert(replyTo);
    m_log.Spoiled(replyTo, "met a send of the master's on the line");
    m_garbled.insert(send);
    if (send == m_echoShownBy)
        m_echoShown = false;
    m_log.Spoiled(send, "met the drive's reply on the line");
    m_trace.Add("fault", QStringLiteral("send #%1 and the reply to send #%2 on the line at once").arg(send).arg(replyTo));
}

void ScenarioWire::garbled(int send)
{
    // The master's frame and another node's on a two-wire line at once:
    // the drive reads neither.
    m_garbled.insert(send);
    if (send == m_echoShownBy)
        m_echoShown = false;
    m_log.Spoiled(send, "met another node's frame on the line");
    m_trace.Add("fault", QStringLiteral("send #%1 and another node's frame on the line at once").arg(send));
}

qint64 ScenarioWire::transmit(const QList<Piece>& pieces, qint64* wireEndUs, int send)
{
    qint64 t = qMax(m_time.NowUs(), m_txFreeUs);
    m_txFromUs = t;
    m_txSend = send;
    if (send >= 0 && t < m_masterBusyUntilUs)
        collided(send, m_masterSend);
    else if (send < 0 && m_masterSend >= 0 && t < m_masterBusyUntilUs)
        garbled(m_masterSend);
    qint64 reached = t;
    for (const Piece& p : pieces) {
        t += p.gapBeforeUs;
        reached = feed(t, p.bytes, &t);
    }
    m_txFreeUs = t;
    if (wireEndUs)
        *wireEndUs = t;
    return reached;
}

// ---------------------------------------------------------------- line faults

void ScenarioWire::StartLineFaults(qint64 untilUs)
{
    if (m_setup.Has(LineFault::Unsolicited))
        m_time.scheduleIn(m_random.between(300, 5000) * MS, [this, untilUs] { unsolicitedFrame(untilUs); });
    if (m_setup.Has(LineFault::LineLoss))
        m_time.scheduleIn(m_random.between(3000, 40000) * MS, [this, untilUs] { loseLine(untilUs); });
    for (const EchoChange& change : m_setup.echoChanges) {
        const EchoMode echo = change.echo;
        m_time.schedule(change.atUs, [this, echo] { changeEcho(echo); });
    }
    for (const Replug& r : m_setup.replugs)
        m_time.schedule(r.atUs, [this, r] { replug(r); });
}

void ScenarioWire::changeEcho(EchoMode echo)
{
    // The port stays open: only what comes back of the master's frames
    // from now on changes.
    m_trace.Add("fault", QStringLiteral("the adapter's echo becomes: %1").arg(ScenarioSetup::Name(echo)));
    m_log.AdapterChanged(m_time.NowUs());
    m_echo = echo;
}

void ScenarioWire::replug(const Replug& r)
{
    if (const qint64 clean = m_setup.CleanUntil(m_time.NowUs()); clean >= 0) {
        // Not about a stretch kept free of faults: once it is over.
        Replug later = r;
        m_time.schedule(clean + 500 * MS, [this, later] { replug(later); });
        return;
    }
    if (!m_line.IsPresent()) {
        m_trace.Add("fault", QStringLiteral("no replug: the port is away"));
        return;
    }
    // What the adapter held or was putting on the line is lost with it:
    // the master's frame on its way to the drive never reaches it whole,
    // and bytes on their way to the master belong to the session that
    // ends now. The drive goes on with what it took.
    m_trace.Add("fault", QStringLiteral("the adapter is pulled out"));
    m_log.LineLost(m_time.NowUs());
    m_log.AdapterChanged(m_time.NowUs());
    if (m_masterSend >= 0 && m_time.NowUs() < m_masterBusyUntilUs && !m_garbled.contains(m_masterSend)) {
        m_garbled.insert(m_masterSend);
        m_log.Spoiled(m_masterSend, "cut off by the replug");
    }
    m_held.clear();
    m_line.Lose();
    m_adapterOut = true;
    m_time.scheduleIn(r.absentMs * MS, [this] {
        m_adapterOut = false;
        const QString path = QStringLiteral("/dev/ttyVIRTUAL%1").arg(++m_devices);
        m_trace.Add("fault", QStringLiteral("the adapter is there again, as %1").arg(path));
        m_line.SetPath(path);
        m_line.SetPresent(true);
    });
}

std::optional<qint64> ScenarioWire::newerDelayUs(qint64 nowUs, qint64 ownUs)
{
    // A drive turning slower from one reply to the next: a run begins with
    // the first request taken once its time has come.
    const QList<SlowingRun>& runs = m_setup.slowingRuns;
    if (m_slowingRun < 0 && m_nextSlowingRun < runs.size() && nowUs >= runs[m_nextSlowingRun].fromUs) {
        m_slowingRun = m_nextSlowingRun++;
        m_slowingReplies = 0;
        m_trace.Add("drive", QStringLiteral("turns slower reply by reply"));
    }
    if (m_slowingRun >= 0) {
        const SlowingRun& run = runs[m_slowingRun];
        const double ms = m_slowingReplies < run.steadyReplies ? run.startMs
                                                               : m_slowingMs * (100 + run.growthPercent) / 100.0;
        if (ms <= run.endMs) {
            ++m_slowingReplies;
            m_slowingMs = ms;
            return qint64(ms * MS);
        }
        m_trace.Add("drive", QStringLiteral("prompt again"));
        m_slowingRun = -1;
    }
    // A reply time rising over seconds, and falling back.
    for (const RampUp& ramp : m_setup.ramps) {
        if (nowUs < ramp.fromUs || nowUs >= ramp.toUs)
            continue;
        const qint64 topUs = ramp.topMs * MS;
        qint64 us = topUs;
        if (nowUs < ramp.peakUs)
            us = ownUs + (topUs - ownUs) * (nowUs - ramp.fromUs) / qMax<qint64>(1, ramp.peakUs - ramp.fromUs);
        else if (nowUs >= ramp.fallFromUs)
            us = topUs - (topUs - ownUs) * (nowUs - ramp.fallFromUs) / qMax<qint64>(1, ramp.toUs - ramp.fallFromUs);
        return qMax(ownUs, us);
    }
    return std::nullopt;
}

void ScenarioWire::unsolicitedFrame(qint64 untilUs)
{
    if (const qint64 clean = m_setup.CleanUntil(m_time.NowUs()); clean >= 0) {
        // Not about a stretch kept free of faults: once it is over.
        m_time.schedule(clean + 300 * MS, [this, untilUs] { unsolicitedFrame(untilUs); });
        return;
    }
    m_log.OtherFrame(m_time.NowUs());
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
    if (const qint64 clean = m_setup.CleanUntil(m_time.NowUs()); clean >= 0) {
        // Not about a stretch kept free of faults: once it is over.
        m_time.schedule(clean + 500 * MS, [this, untilUs] { loseLine(untilUs); });
        return;
    }
    m_trace.Add("fault", QStringLiteral("the port goes away"));
    m_log.LineLost(m_time.NowUs());
    m_line.Lose();
    m_time.scheduleIn(m_random.between(200, 4000) * MS, [this, untilUs] {
        // Not while the adapter is pulled out: it comes back as it is
        // plugged in, under its new name.
        if (m_adapterOut) {
            m_trace.Add("fault", QStringLiteral("the port stays away: the adapter is pulled out"));
        } else {
            m_trace.Add("fault", QStringLiteral("the port is there again"));
            m_line.SetPresent(true);
        }
        if (m_time.NowUs() < untilUs)
            m_time.scheduleIn(m_random.between(8000, 40000) * MS, [this, untilUs] { loseLine(untilUs); });
    });
}
