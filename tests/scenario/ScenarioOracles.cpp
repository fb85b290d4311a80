#include "tests/scenario/ScenarioOracles.h"

#include <QStringList>
#include <algorithm>
#include <limits>
#include <utility>

#include "engine/UiTextTable.h"
#include "engine/ValueHelpers.h"
#include "platform/Crt.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/scenario/LineLog.h"
#include "tests/scenario/ScenarioTrace.h"
#include "tests/scenario/VirtualDrive.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr qint64 MS = 1000;
constexpr qint64 SECOND = 1000 * MS;
// A late reply reaches the master at most this long after its send: the
// drive's latest within two seconds, and the adapter's hold.
constexpr qint64 LATE_LIMIT = 2 * SECOND + SECOND / 2;
// A verdict is judged once the sends this long after it are known.
constexpr qint64 JUDGE_AFTER = 5 * SECOND;
// What excuses a lost link lies at most this long before the verdict: a
// line lost; a reply the drive sent later than a second (the line quiet
// until it comes, and the supervision's look); the last send of a request
// that went unanswered (its time-out, and the looks until the master is
// found silent).
constexpr qint64 LINE_LOSS_WINDOW = 4 * SECOND;
constexpr qint64 LATE_WINDOW = 4500000;
// The last send waits up to a second, and a reply cut short is judged
// after 200 ms of quiet line: then the looks until the master is found silent.
constexpr qint64 SEND_WINDOW = 6 * SECOND;
// The sends a report of a lost link shows before it.
constexpr qint64 REPORT_WINDOW = 7 * SECOND;
// The main frame looks at the link once a second: a link given up is
// called lost at the second look after the last bytes heard (a look that
// finds bytes heard since the one before counts it alive), or the third
// when bytes wait unread.
constexpr qint64 SUPERVISION_US = 3 * SECOND;

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' '));
}

QString seconds(qint64 us)
{
    return QStringLiteral("%1.%2").arg(us / SECOND).arg(us % SECOND / 1000, 3, 10, QLatin1Char('0'));
}

int word(const QByteArray& f, int at)
{
    return (quint8(f.at(at)) << 8) | quint8(f.at(at + 1));
}

bool isWrite(const QByteArray& f)
{
    return f.size() >= 8 && (f.at(1) == char(FC_WRITE_SINGLE_REGISTER) || f.at(1) == char(FC_WRITE_MULTIPLE_REGISTERS));
}

// A read of one register right after a single write to it is the link's
// own: on a line that echoed, it tells the write's reply from its echo. It
// goes out again when its reply came spoiled. (The engine reads only once
// the request it took has ended: oracle 8 holds it to that.)
bool linkProbe(const std::vector<LineLog::Send>& sends, size_t i)
{
    const QByteArray& f = sends[i].frame;
    while (i > 0 && sends[i - 1].frame == f)
        --i;
    if (i == 0)
        return false;
    const QByteArray& before = sends[i - 1].frame;
    return before.size() == 8 && before.at(1) == char(FC_WRITE_SINGLE_REGISTER) && f.size() == 8 &&
           f.at(0) == before.at(0) && f.at(1) == char(FC_READ_HOLDING_REGISTERS) && word(f, 2) == word(before, 2) &&
           word(f, 4) == 1;
}

// A single write's sound reply came alone, no echo before it, and the
// link's read of the register after it could not tell it from the echo of
// a write lost on its way: the register held the value written already,
// or no read of it got a sound answer in time that was no refusal.
bool aloneUntold(const std::vector<LineLog::Send>& sends, size_t k)
{
    const LineLog::Send& s = sends[k];
    // The read goes out after the write's sends so far (one whose reply
    // came after the next send went out too).
    size_t read = k + 1;
    while (read < sends.size() && sends[read].frame == s.frame)
        ++read;
    if (s.soundReplyUs < 0 || s.echoed || read >= sends.size() || !linkProbe(sends, read))
        return false;
    if (s.heldAlready)
        return true;
    for (size_t p = read; p < sends.size() && linkProbe(sends, p); ++p)
        if (sends[p].soundReplyUs >= 0 && !sends[p].refused && !sends[p].driveLate)
            return false;
    return true;
}

// The first send of each request: consecutive sends of the same frame are
// sends of one request until one of them is answered before the next goes
// out (a step may write the same word twice, and a jog repeats its word).
// The link's read between a write's sends is the write's.
bool startsRequest(const std::vector<LineLog::Send>& sends, size_t i)
{
    if (i == 0)
        return true;
    if (linkProbe(sends, i))
        return false;
    size_t p = i - 1;
    while (p > 0 && linkProbe(sends, p))
        --p;
    const LineLog::Send& prev = sends[p];
    // A single write's reply alone that told the link nothing: the same
    // write a second later is the same request's.
    const bool untold = aloneUntold(sends, p) && sends[i].atUs - prev.atUs >= 9 * SECOND / 10;
    return prev.frame != sends[i].frame || (!untold && prev.soundReplyUs >= 0 && prev.soundReplyUs <= sends[i].atUs);
}

} // namespace

ScenarioOracles::ScenarioOracles(CKorvexView& engine, const UiTextTable& texts, VirtualDrive& drive,
                                 const LineLog& log, const VirtualTime& time, ScenarioTrace& trace,
                                 const ScenarioSetup& setup)
    : m_engine(engine)
    , m_texts(texts)
    , m_drive(drive)
    , m_log(log)
    , m_time(time)
    , m_trace(trace)
    , m_setup(setup)
{
}

// ---------------------------------------------------------------- 1, 2

void ScenarioOracles::Start()
{
    const ParameterTables& t = m_engine.Tables();
    m_rowRegister.assign(ALL_TABLE_ROWS, 0);
    m_acceptedRaw.assign(ALL_TABLE_ROWS, {});
    m_acceptedDisplay.assign(ALL_TABLE_ROWS, {});
    m_seenRaw.assign(t.allRaw(), t.allRaw() + ALL_TABLE_ROWS);
    m_seenDisplay.assign(t.allDisplay(), t.allDisplay() + ALL_TABLE_ROWS);
    for (int k = 0; k < ALL_TABLE_ROWS; ++k) {
        m_acceptedRaw[size_t(k)].insert(t.allRaw()[k]);
        m_acceptedDisplay[size_t(k)].insert(t.allDisplay()[k]);
    }
    const QString id = QString::number(m_engine.Profile().nDriveIdValue);
    m_acceptedRaw[IDENTIFICATION_SLOT] << QString() << id;
    m_acceptedDisplay[IDENTIFICATION_SLOT] << QString() << FormatByScale(1, id);
    for (int k = 0; k < t.allRows() && k < ALL_TABLE_ROWS; ++k) {
        if (k == IDENTIFICATION_SLOT)
            continue;
        const int reg = CodeToRegister(ParamCell(t.allParamsN(), k, PCOL_CODE));
        if (reg <= 0)
            continue;
        m_rowRegister[size_t(k)] = reg;
        m_registerRows[reg].append(k);
    }
    for (auto it = m_registerRows.cbegin(); it != m_registerRows.cend(); ++it)
        for (quint16 v : m_drive.History(it.key()))
            acceptValue(it.key(), v);
    // 7: what each register holds now, it has held from the start on.
    for (auto it = m_registerRows.cbegin(); it != m_registerRows.cend(); ++it)
        m_epochs[it.key()].push_back({m_drive.Register(it.key()), 0, std::numeric_limits<qint64>::max()});
    m_rowFloorUs.assign(ALL_TABLE_ROWS, -1);
    m_rowFloorWhy.assign(ALL_TABLE_ROWS, QString());
    // 9
    m_firstRunBits = m_drive.Register(controlWordRegister()) & (CW_RUN_FWD | CW_RUN_REV | CW_JOG);
    m_bStarted = true;
}

void ScenarioOracles::RegisterChanged(int registerNumber, quint16 value)
{
    acceptValue(registerNumber, value);
    if (!m_bStarted)
        return;
    const qint64 now = m_time.NowUs();
    if (registerNumber == controlWordRegister()) {
        m_controlWordWrites.push_back({now, value});
        if (QString failure = checkRunWord(value); m_failure9.isEmpty())
            m_failure9 = failure;
    }
    // 7: a value written again, as the register holds it, goes on.
    const auto it = m_epochs.find(registerNumber);
    if (it != m_epochs.end() && it->back().value != value) {
        it->back().toUs = now;
        it->push_back({value, now, std::numeric_limits<qint64>::max()});
    }
}

void ScenarioOracles::acceptValue(int registerNumber, quint16 value)
{
    const ParameterTables& t = m_engine.Tables();
    for (int k : m_registerRows.value(registerNumber)) {
        const QString* row = t.allRow(t.allParamsN(), k);
        int v = value;
        if (crt::atof(row[PCOL_MIN]) < 0 && v >= 0x8000)
            v -= 0x10000;
        const QString raw = QString::number(v);
        m_acceptedRaw[size_t(k)].insert(raw);
        m_acceptedDisplay[size_t(k)].insert(FormatByScale(UnitToScale(row[PCOL_UNIT]), raw));
    }
}

QString ScenarioOracles::rowText(int row) const
{
    const int reg = m_rowRegister[size_t(row)];
    QStringList held;
    for (quint16 v : m_drive.History(reg))
        held << QString::number(v);
    held.sort();
    return QStringLiteral("row %1 (%2, register %3; the register has held %4)")
        .arg(row)
        .arg(ParamCell(m_engine.Tables().allParamsN(), row, PCOL_CODE))
        .arg(reg)
        .arg(held.isEmpty() ? QStringLiteral("nothing") : held.join(QLatin1Char(' ')));
}

void ScenarioOracles::noteExcused(const QString& failure, const QString& why)
{
    m_trace.Add("judged", QStringLiteral("%1: excused, %2").arg(failure.section(QLatin1Char(':'), 1, 1).trimmed(), why));
}

QString ScenarioOracles::CheckTables(bool bAllRows)
{
    const ParameterTables& t = m_engine.Tables();
    const int rows = bAllRows ? ALL_TABLE_ROWS : qMin(t.allRows(), ALL_TABLE_ROWS);
    auto check = [&](int k) -> QString {
        const QString& raw = t.allRaw()[k];
        const QString& display = t.allDisplay()[k];
        const bool rawChanged = raw.constData() != m_seenRaw[size_t(k)].constData() || raw.size() != m_seenRaw[size_t(k)].size();
        const bool displayChanged = display.constData() != m_seenDisplay[size_t(k)].constData() ||
                                    display.size() != m_seenDisplay[size_t(k)].size();
        if (!rawChanged && !displayChanged)
            return {};
        m_seenRaw[size_t(k)] = raw;
        m_seenDisplay[size_t(k)] = display;
        if (m_acceptedRaw[size_t(k)].contains(raw) && m_acceptedDisplay[size_t(k)].contains(display))
            return rawChanged ? checkRowGoesBack(k, raw) : QString();
        if (k == IDENTIFICATION_SLOT)
            return QStringLiteral("oracle 2: the identification slot holds \"%1\" (shown \"%2\"); the drive's "
                                  "identification is %3")
                .arg(raw, display)
                .arg(m_engine.Profile().nDriveIdValue);
        if (m_rowRegister[size_t(k)] == 0)
            return QStringLiteral("oracle 1: row %1, which no register feeds, holds \"%2\" (shown \"%3\")")
                .arg(k)
                .arg(raw, display);
        return QStringLiteral("oracle 1: %1 holds \"%2\" (shown \"%3\")").arg(rowText(k), raw, display);
    };
    auto excused = [&](const QString& failure) {
        if (failure.isEmpty())
            return failure;
        const QString why = lateAcrossReplug() + lateBeyondListing();
        if (why.isEmpty())
            return failure;
        noteExcused(failure, why);
        return QString();
    };
    for (int k = 0; k < rows; ++k)
        if (QString failure = excused(check(k)); !failure.isEmpty())
            return failure;
    if (rows <= IDENTIFICATION_SLOT)
        return excused(check(IDENTIFICATION_SLOT));
    return {};
}

// ---------------------------------------------------------------- 7

QString ScenarioOracles::checkRowGoesBack(int row, const QString& raw)
{
    const int reg = m_rowRegister[size_t(row)];
    const auto it = m_epochs.constFind(reg);
    if (reg <= 0 || it == m_epochs.cend())
        return {};
    // The value came from a read the drive answered while the register
    // held it: in one of its stretches that ends after what the row showed
    // before. The earliest of those is the least the row now shows.
    const quint16 value = quint16(crt::atoi(raw) & 0xFFFF);
    qint64& floor = m_rowFloorUs[size_t(row)];
    qint64 earliest = -1;
    qint64 lastHeld = -1;
    for (const Epoch& e : *it) {
        if (e.value != value)
            continue;
        lastHeld = qMax(lastHeld, e.toUs);
        if (e.toUs > floor && earliest < 0)
            earliest = e.fromUs;
    }
    if (lastHeld < 0)
        return {};  // no value the register held since the start: oracle 1's
    if (earliest >= 0) {
        if (earliest > floor) {
            floor = earliest;
            m_rowFloorWhy[size_t(row)] = QStringLiteral("it showed %1, which the register took at %2").arg(value).arg(seconds(earliest));
        }
        return {};
    }
    return QStringLiteral("oracle 7: %1 went back to \"%2\", which the register held only until %3, after %4")
        .arg(rowText(row), raw, seconds(lastHeld), m_rowFloorWhy[size_t(row)]);
}

void ScenarioOracles::reportedWritten(int registerNumber, const QString& why)
{
    // Every read decoded from now on went out after the write's reply.
    const qint64 now = m_time.NowUs();
    for (int k : m_registerRows.value(registerNumber)) {
        if (now > m_rowFloorUs[size_t(k)]) {
            m_rowFloorUs[size_t(k)] = now;
            m_rowFloorWhy[size_t(k)] = QStringLiteral("%1 was reported carried out at %2").arg(why, seconds(now));
        }
    }
}

// ---------------------------------------------------------------- 3, 8

void ScenarioOracles::PostedWriteParam(int registerNumber, int rawValue)
{
    m_postedFrames.insert(ModbusFrame::writeSingleRequest(m_drive.Node(), registerNumber, rawValue), 0);
}

bool ScenarioOracles::sameRequest(const EngineRequest& a, const EngineRequest& b)
{
    if (a.nCode != b.nCode)
        return false;
    switch (a.nCode) {
    case REQ_WRITE_PARAM: return a.nRegister == b.nRegister && a.nValue == b.nValue;
    case REQ_WRITE_REGISTER: return a.nRegister == b.nRegister && a.nValue == b.nValue && a.bQuiet == b.bQuiet;
    case REQ_CONTROL_WORD: return a.nCommand == b.nCommand;
    default: return true;
    }
}

QString ScenarioOracles::describe(const EngineRequest& r) const
{
    switch (r.nCode) {
    case REQ_WRITE_PARAM: return QStringLiteral("the write of %1 to register %2").arg(r.nValue).arg(r.nRegister);
    case REQ_WRITE_REGISTER: return QStringLiteral("the write of %1 to register %2").arg(r.nValue).arg(r.nRegister);
    case REQ_CONTROL_WORD: return QStringLiteral("command %1").arg(r.nCommand);
    case REQ_DOWNLOAD: return QStringLiteral("the download");
    default: return QStringLiteral("request %1").arg(r.nCode);
    }
}

ScenarioOracles::Posting* ScenarioOracles::takenPosting(const EngineRequest& r)
{
    for (Posting& p : m_postings)
        if (p.state == Posting::Taken && sameRequest(p.request, r))
            return &p;
    return nullptr;
}

void ScenarioOracles::Post(const EngineRequest& request, const std::function<void()>& post)
{
    FollowRequests();
    const qint64 now = m_time.NowUs();
    post();
    Posting added;
    added.request = request;
    added.postedUs = now;
    added.order = ++m_postingCount;
    m_postings.push_back(added);
    if (request.nCode == REQ_CONTROL_WORD) {
        m_lastCommandUs[request.nCommand] = now;
        m_lastCommandOrder[request.nCommand] = added.order;
    }
    const Posting* newest = &m_postings.back();
    // What the engine waits to start now, against what was waiting and the
    // new posting: of a kind it lists fewer of, the newest posting before
    // was replaced by a later one of its kind, or cancelled by a stop; a
    // new one it does not list at all joined the request in progress (a
    // stop ends a jog).
    const QList<EngineRequest>& waiting = m_engine.WaitingRequests();
    for (size_t i = 0; i < m_postings.size(); ++i) {
        if (m_postings[i].state != Posting::Waiting)
            continue;
        const EngineRequest kind = m_postings[i].request;
        std::vector<Posting*> group;
        for (Posting& p : m_postings)
            if (p.state == Posting::Waiting && sameRequest(p.request, kind))
                group.push_back(&p);
        if (group.front() != &m_postings[i])
            continue;  // its kind was looked at
        qsizetype gone = qsizetype(group.size()) -
                         std::count_if(waiting.cbegin(), waiting.cend(), [&](const EngineRequest& r) { return sameRequest(r, kind); });
        while (gone-- > 0 && !group.empty()) {
            Posting* q = group.back();
            if (q == newest && group.size() > 1) {
                q = group[group.size() - 2];
            } else if (q == newest) {
                // Taken when the request it joins was.
                q->state = Posting::Taken;
                q->takenUs = -1;
                for (const Posting& p : m_postings)
                    if (&p != q)
                        q->takenUs = qMax(q->takenUs, p.takenUs);
                if (q->takenUs < 0)
                    q->takenUs = now;
                q->joined = true;
                m_trace.Add("judged", QStringLiteral("%1 joins the request in progress").arg(describe(q->request)));
                group.pop_back();
                continue;
            }
            q->state = Posting::Ended;
            m_trace.Add("judged", QStringLiteral("%1 posted at %2 gives way to the posting at %3")
                                      .arg(describe(q->request), seconds(q->postedUs), seconds(now)));
            group.erase(std::find(group.begin(), group.end(), q));
        }
    }
}

void ScenarioOracles::FollowRequests()
{
    const qint64 now = m_time.NowUs();
    const QList<EngineRequest>& waiting = m_engine.WaitingRequests();
    // The oldest postings of a kind the engine no longer lists were taken
    // out of its list: started, or dropped as the link ended.
    for (Posting& p : m_postings) {
        if (p.state != Posting::Waiting)
            continue;
        qsizetype left = 0;
        for (const Posting& q : m_postings)
            left += q.state == Posting::Waiting && sameRequest(q.request, p.request) ? 1 : 0;
        const qsizetype inList = std::count_if(waiting.cbegin(), waiting.cend(),
                                               [&](const EngineRequest& r) { return sameRequest(r, p.request); });
        if (left > inList) {
            p.state = Posting::Taken;
            p.takenUs = now;
        }
    }
    // A stop the link's end put back waits again.
    for (const EngineRequest& r : waiting) {
        qsizetype mine = 0;
        for (const Posting& q : m_postings)
            mine += q.state == Posting::Waiting && sameRequest(q.request, r) ? 1 : 0;
        const qsizetype inList =
            std::count_if(waiting.cbegin(), waiting.cend(), [&](const EngineRequest& w) { return sameRequest(w, r); });
        if (inList > mine) {
            Posting again;
            again.request = r;
            again.postedUs = now;
            m_postings.push_back(again);
            m_trace.Add("judged", QStringLiteral("%1 waits again").arg(describe(r)));
        }
    }
    // Postings ended long ago are forgotten.
    while (m_postings.size() > 64 && m_postings.front().state == Posting::Ended)
        m_postings.erase(m_postings.begin());
}

void ScenarioOracles::LinkEnded(const QString& why)
{
    FollowRequests();
    for (Posting& p : m_postings) {
        if (p.state != Posting::Taken)
            continue;
        p.state = Posting::Ended;
        m_trace.Add("judged", QStringLiteral("%1 posted at %2 is cut short: %3").arg(describe(p.request), seconds(p.postedUs), why));
    }
}

void ScenarioOracles::LinkStarted()
{
    m_linkStartedUs = m_time.NowUs();
}

QString ScenarioOracles::BoxShown(const QString& text)
{
    FollowRequests();
    const qint64 now = m_time.NowUs();
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    if (text == m_texts.m_strMsgDriveMismatch) {
        // 10: only a refusal of the identification read since the link was
        // started says so: the drive always holds the edition's value. The
        // read sent then joins the same read cut off before it, still
        // unanswered when the link started: a refusal of that one's sends
        // (come then or later) is its refusal too.
        const RegisterMap& map = m_engine.Profile().registers;
        const QByteArray id = ModbusFrame::readRequest(m_drive.Node(), map.nDriveId, 1);
        qint64 fromUs = m_linkStartedUs;
        for (size_t i = sends.size(); i-- > 0;) {
            if (sends[i].atUs >= m_linkStartedUs)
                continue;
            if (sends[i].frame != id || (sends[i].soundReplyUs >= 0 && sends[i].soundReplyUs < m_linkStartedUs))
                break;
            fromUs = sends[i].atUs;
        }
        for (const LineLog::Send& s : sends)
            if (s.atUs >= fromUs && s.frame == id && s.refused)
                return {};
        if (const QString why = lateAcrossReplug() + lateBeyondListing(); !why.isEmpty()) {
            m_trace.Add("judged", QStringLiteral("the box that the drive is not of this edition: excused, %1").arg(why));
            return {};
        }
        m_failureFromUs = m_linkStartedUs - SECOND;
        return QStringLiteral("oracle 10: the box that the drive is not of this edition came up at %1, but the drive "
                              "refused no identification read since the link was started at %2 (it holds %3 there); "
                              "the sends before it:\n%4")
            .arg(seconds(now), seconds(m_linkStartedUs))
            .arg(m_drive.Register(map.nDriveId))
            .arg(sendsAround(now));
    }
    if (text != m_texts.m_strMsgModifyFailed && !text.startsWith(m_texts.m_strMsgDownloadRange))
        return {};
    // 8: the request in progress was refused: the drive refused one of
    // the sends since the engine took it.
    qint64 takenUs = -1;
    QString what;
    for (Posting& p : m_postings) {
        if (p.state != Posting::Taken)
            continue;
        p.state = Posting::Ended;
        if (takenUs < 0) {
            takenUs = p.takenUs;
            what = QStringLiteral("%1 posted at %2").arg(describe(p.request), seconds(p.postedUs));
        }
    }
    if (takenUs < 0)
        return {};  // a refusal of the apply step or a request the user did not post
    for (const LineLog::Send& s : sends)
        if (s.atUs >= takenUs && s.refused)
            return {};
    m_failureFromUs = takenUs - 2 * SECOND;
    return QStringLiteral("oracle 8: the box that %1 was refused came up at %2, but the drive refused none of the "
                          "sends since the engine took it at %3; the sends before it:\n%4")
        .arg(what, seconds(now), seconds(takenUs), sendsAround(now));
}

int ScenarioOracles::linkRequestsOf(const EngineRequest& r) const
{
    const ControlWordStrategy* strategy = m_engine.Profile().controlWords.get();
    qsizetype frames = 1;
    switch (r.nCode) {
    case REQ_WRITE_PARAM:
        if (strategy && m_engine.Profile().IsReapplyParam(r.nRegister))
            frames += strategy->ApplyFrames(0).size();
        break;
    case REQ_CONTROL_WORD:
        if (strategy)
            frames = qMax<qsizetype>(1, strategy->CommandFrames(r.nCommand).size());
        break;
    case REQ_DOWNLOAD:
        frames = m_engine.WriteBlockCount() + (strategy ? strategy->DownloadApplyFrames().size() : 0);
        break;
    default:
        break;
    }
    // Every sequence ends by polling: the engine starts the next request
    // after a read's reply.
    return int(frames) + 1;
}

qint64 ScenarioOracles::EndBoundUs() const
{
    // A request of the link ends (answered or given up) within
    // REPLY_ATTEMPTS sends; a single write on a line that echoes may be
    // followed by a read of its register after each send, which goes out up
    // to REPLY_ATTEMPTS times itself. Before each send the master is silent
    // no longer than oracle 11 allows. The request in progress at the end
    // comes first, then each posting open, in turn.
    int requests = 1;
    for (const Posting& p : m_postings)
        if (p.state != Posting::Ended)
            requests += linkRequestsOf(p.request);
    if (requests == 1)
        return 0;
    const int sends = WireLink::REPLY_ATTEMPTS * (1 + WireLink::REPLY_ATTEMPTS);
    return requests * sends * SilenceBoundUs(false);
}

QString ScenarioOracles::CheckEnded(qint64 endUs, qint64 waitedUs)
{
    for (const Posting& p : m_postings) {
        if (p.state == Posting::Ended)
            continue;
        m_failureFromUs = -1;
        return QStringLiteral("oracle 8: %1, posted at %2%3, has not ended: the run ended at %4 and waited %5 s more "
                              "with the link wanted (the rules allow %6 s for what was open)")
            .arg(describe(p.request), seconds(p.postedUs),
                 p.state == Posting::Taken ? QStringLiteral(" and taken at %1").arg(seconds(p.takenUs))
                                           : QStringLiteral(" and still waiting in the engine's list"),
                 seconds(endUs), seconds(waitedUs), seconds(EndBoundUs()));
    }
    return {};
}

QByteArray ScenarioOracles::downloadFrame(int block, const QList<QString>& raw) const
{
    const RegisterBlock& b = m_engine.WriteBlock(block);
    QList<int> values;
    for (int i = 0; i < b.nCount; ++i)
        values << crt::atoi(raw.value(b.nSeq + i));
    return ModbusFrame::writeMultipleRequest(m_drive.Node(), b.nRegister, values);
}

void ScenarioOracles::PostedDownload(const QList<QString>& raw)
{
    m_downloads.append({raw});
    for (int b = 0; b < m_engine.WriteBlockCount(); ++b)
        m_postedFrames.insert(downloadFrame(b, raw), 0);
}

bool ScenarioOracles::acceptedWrite(int value, qint64 sinceUs) const
{
    for (const Write& w : m_controlWordWrites)
        if (w.atUs >= sinceUs && w.value == (value & 0xFFFF))
            return true;
    return false;
}

bool ScenarioOracles::wordsTaken(const QList<unsigned>& words, qint64 sinceUs) const
{
    qsizetype next = 0;
    for (const Write& w : m_controlWordWrites)
        if (next < words.size() && w.atUs >= sinceUs && unsigned(w.value) == words[next])
            ++next;
    return next == words.size();
}

QString ScenarioOracles::lateReplySince(qint64 sinceUs) const
{
    // A reply the drive sent later than the second after a send, past the
    // send's window: it is taken for the reply to a later send of the same
    // shape (the same block write's, or the next word's), which nothing on
    // the line tells from it.
    for (const LineLog::Send& s : m_log.Sends())
        if (s.atUs >= sinceUs && s.driveLate)
            return QStringLiteral("the drive answered the send at %1 later than a second: its reply cannot be told "
                                  "from a later send's")
                .arg(seconds(s.atUs));
    return {};
}

QString ScenarioOracles::sameValueTakenFromCopies(qint64 sinceUs) const
{
    // A single write of the value its register held went out twice in a
    // row, each send lost on its way, and only its echo came back, each
    // followed by the link's read of the register: the read shows the
    // value either way, and two copies of a write alone, its read echoed,
    // are what an adapter that echoes reads and not single writes hands
    // back. The link takes the second for the write's reply (a case it
    // cannot tell).
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    auto lostWithCopy = [&](size_t k) {
        const LineLog::Send& s = sends[k];
        return s.frame.size() == 8 && s.frame.at(1) == char(FC_WRITE_SINGLE_REGISTER) && !s.carriedOut &&
               !s.refused && s.echoed && k + 1 < sends.size() && linkProbe(sends, k + 1);
    };
    for (size_t k = 0; k < sends.size(); ++k) {
        if (sends[k].atUs < sinceUs || !lostWithCopy(k))
            continue;
        // Or once, where the register held the value already, not from a
        // write of the link's: the read after it shows it.
        const QByteArray& f = sends[k].frame;
        if (sends[k + 1].carriedOut && m_drive.Register(word(f, 2) + 1) == quint16(word(f, 4)))
            return QStringLiteral("the single write sent at %1 never reached the drive, and its echo alone, the read "
                                  "of its register after it showing the value it held already, looks like its reply "
                                  "on a line that echoes reads and not single writes")
                .arg(seconds(sends[k].atUs));
        size_t p = k;
        while (p > 0 && linkProbe(sends, p - 1))
            --p;
        if (p > 0 && sends[p - 1].frame == sends[k].frame && lostWithCopy(p - 1))
            return QStringLiteral("the single write sent at %1 and %2 never reached the drive, and its echoes alone, "
                                  "the read of its register after each showing the value written before, are what "
                                  "a line that echoes reads and not single writes hands back")
                .arg(seconds(sends[p - 1].atUs), seconds(sends[k].atUs));
    }
    return {};
}

QString ScenarioOracles::lateBeyondListing() const
{
    // A reply that comes later than the late limit after its send (the
    // drive works through requests the link did not know it had: single
    // writes whose echoes were taken for their replies) finds its frame no
    // longer listed, and a request of the same shape then on the line
    // takes it (a case the link cannot tell).
    const qint64 now = m_time.NowUs();
    const LineLog::Send* last = nullptr;
    for (const LineLog::Send& s : m_log.Sends())
        if (s.answeredUs >= 0 && s.answeredUs <= now && (!last || s.answeredUs > last->answeredUs))
            last = &s;
    if (!last || last->answeredUs - last->atUs <= LATE_LIMIT || now > last->answeredUs + LATE_LIMIT)
        return {};
    return QStringLiteral("the drive answered the send at %1 %2 ms after it, later than the late limit")
        .arg(seconds(last->atUs))
        .arg((last->answeredUs - last->atUs) / MS);
}

QString ScenarioOracles::lateAcrossReplug() const
{
    // The drive was late with a send made shortly before the adapter was
    // pulled out, or answered it once that was done (busy with the sends
    // before it): its reply, up to the late limit after the send, comes on
    // the device plugged in again, whose frames the link knows nothing of,
    // and answers the request sent there (a case the link cannot tell).
    const qint64 now = m_time.NowUs();
    qint64 lost = -1;
    for (qint64 at : m_log.LineLosses())
        if (at <= now)
            lost = at;
    if (lost < 0)
        return {};
    for (const LineLog::Send& s : m_log.Sends())
        if (s.atUs < lost && now <= s.atUs + LATE_LIMIT && (s.driveLate || s.answeredUs >= lost))
            return QStringLiteral("the drive answered the send at %1, made before the adapter was pulled out at %2, "
                                  "late or once that was done: its reply came on the device plugged in again")
                .arg(seconds(s.atUs), seconds(lost));
    return {};
}

QString ScenarioOracles::echoJustBegan(qint64 untilUs) const
{
    // A single write's reply is a copy of its frame: on a line none of
    // whose last frames came back as what the link can tell for an echo,
    // a copy alone is taken for the reply. Once the adapter's echo began,
    // while only single writes went out (the jog's word again and again, a
    // command's or an apply step's words), the link has not seen an echo it
    // can tell.
    // Up to untilUs (-1: now).
    std::vector<LineLog::Send> sends = m_log.Sends();
    if (untilUs >= 0)
        std::erase_if(sends, [untilUs](const LineLog::Send& s) { return s.atUs > untilUs; });
    std::vector<qint64> began = m_log.EchoStarts();
    if (untilUs >= 0)
        std::erase_if(began, [untilUs](qint64 at) { return at > untilUs; });
    if (sends.empty() || began.empty() || began.back() > sends.back().atUs)
        return {};
    auto singleWrite = [](const QByteArray& f) { return f.size() == 8 && f.at(1) == char(FC_WRITE_SINGLE_REGISTER); };
    for (size_t i = sends.size(); i-- > 0 && sends[i].atUs >= began.back();)
        if (!singleWrite(sends[i].frame))
            return {};
    if (!singleWrite(sends.back().frame))
        return {};
    return QStringLiteral("only single writes went out since the adapter's echo began at %1: their echoes, alone, "
                          "cannot be told from the drive's replies")
        .arg(seconds(began.back()));
}

QString ScenarioOracles::CheckCarriedOut(const EngineRequest& r)
{
    FollowRequests();
    const int cw = controlWordRegister();
    const qint64 now = m_time.NowUs();
    // 8: the posting it ends; its time is the least the drive's words are
    // looked for from (a stop the link's end put back: from then).
    qint64 since = 0;
    quint64 order = 0;
    if (Posting* p = takenPosting(r)) {
        order = p->order;
        p->state = Posting::Ended;
        // One that joined the request in progress: from when that was taken
        // (its words may have gone out before this was posted).
        since = p->joined ? qMin(p->postedUs, p->takenUs) : p->postedUs;
    }
    const bool stop = (r.nCode == REQ_CONTROL_WORD && r.nCommand == CMD_STOP) ||
                      (r.nCode == REQ_WRITE_REGISTER && r.nRegister == cw && (r.nValue == CW_STOP || r.nValue == CW_COAST));
    if (stop) {
        // The stop ends the jog it was posted in, and every stop that joined
        // it; once the drive has taken its word, no run or jog may follow
        // unless asked for again.
        for (Posting& p : m_postings)
            if (p.state == Posting::Taken && p.request.nCode == REQ_CONTROL_WORD &&
                (p.request.nCommand == CMD_JOG || p.request.nCommand == CMD_STOP))
                p.state = Posting::Ended;
        if (acceptedWrite(r.nCode == REQ_CONTROL_WORD ? int(CW_STOP) : r.nValue, since)) {
            m_stopReportedUs = now;
            m_stopPostedUs = since;
            m_stopPostedOrder = order;
        }
    }
    // The failure, unless excused; the echo's start is judged up to
    // untilUs (-1: now).
    auto excused = [&](const QString& failure, qint64 untilUs = -1) {
        if (const QString why = sameValueTakenFromCopies(since); !why.isEmpty()) {
            noteExcused(failure, why);
            return QString();
        }
        if (const QString why = lateReplySince(since); !why.isEmpty()) {
            noteExcused(failure, why);
            return QString();
        }
        const QString why = echoJustBegan(untilUs);
        if (why.isEmpty())
            return failure;
        m_echoTakenForReplyUs = now;
        noteExcused(failure, why);
        return QString();
    };
    const ControlWordStrategy* strategy = m_engine.Profile().controlWords.get();
    switch (r.nCode) {
    case REQ_WRITE_PARAM:
    case REQ_WRITE_REGISTER: {
        if (r.nCode == REQ_WRITE_REGISTER && r.nRegister == cw) {
            if (acceptedWrite(r.nValue, since))
                return {};
            return excused(QStringLiteral("oracle 3: the write of %1 to the control word (register %2) posted at %3 was "
                                          "reported carried out, but the drive has taken no such word since")
                               .arg(r.nValue)
                               .arg(cw)
                               .arg(seconds(since)));
        }
        const quint16 held = m_drive.Register(r.nRegister);
        if (held != quint16(r.nValue)) {
            // The write's own frame: up to its last send (the apply frames
            // a parameter needs go out after it, before the report).
            const QByteArray frame = ModbusFrame::writeSingleRequest(m_drive.Node(), r.nRegister, r.nValue & 0xFFFF);
            qint64 sentUs = -1;
            for (const LineLog::Send& s : m_log.Sends())
                if (s.frame == frame && s.atUs >= since)
                    sentUs = s.atUs;
            QStringList history;
            for (quint16 v : m_drive.History(r.nRegister))
                history << QString::number(v);
            history.sort();
            return excused(QStringLiteral("oracle 3: the write of %1 to register %2 was reported carried out, but the "
                                          "drive holds %3 there (it has held %4)")
                               .arg(quint16(r.nValue))
                               .arg(r.nRegister)
                               .arg(held)
                               .arg(history.join(QLatin1Char(' '))),
                           sentUs);
        }
        // A parameter the drive takes over only with the apply word.
        if (r.nCode == REQ_WRITE_PARAM && m_engine.Profile().IsReapplyParam(r.nRegister) && strategy) {
            bool applied = false;
            for (const Write& w : m_controlWordWrites)
                applied = applied || (w.atUs >= since && (unsigned(w.value) & CW_APPLY) != 0);
            if (!applied)
                return excused(QStringLiteral("oracle 3: the write of %1 to register %2 posted at %3 was reported "
                                              "carried out, but the drive has taken no apply word since")
                                   .arg(quint16(r.nValue))
                                   .arg(r.nRegister)
                                   .arg(seconds(since)));
        }
        reportedWritten(r.nRegister, QStringLiteral("a write of %1").arg(quint16(r.nValue)));
        return {};
    }
    case REQ_CONTROL_WORD: {
        // Every word of the command's frames, in their order; of a stop the
        // last (a stop posted while a jog runs turns the jog's word into
        // the stop word).
        QList<unsigned> words;
        if (strategy)
            for (const ControlWordFrame& f : strategy->CommandFrames(r.nCommand))
                words << f.nWord;
        if (r.nCommand == CMD_STOP && !words.isEmpty())
            words = {words.last()};
        if (wordsTaken(words, since))
            return {};
        QStringList shown;
        for (unsigned w : words)
            shown << QString::number(w);
        return excused(QStringLiteral("oracle 3: command %1 posted at %2 was reported carried out, but the drive has "
                                      "not taken its control words %3 (register %4) in this order since")
                           .arg(r.nCommand)
                           .arg(seconds(since))
                           .arg(shown.join(QLatin1Char(' ')))
                           .arg(cw));
    }
    case REQ_DOWNLOAD: {
        // The edition's control words that end a download write the
        // control word and its enable register themselves.
        const RegisterMap& map = m_engine.Profile().registers;
        QString oldest;
        for (qsizetype c = m_downloads.size() - 1; c >= 0; --c) {
            QString mismatch;
            for (int b = 0; b < m_engine.WriteBlockCount() && mismatch.isEmpty(); ++b) {
                const RegisterBlock& block = m_engine.WriteBlock(b);
                for (int i = 0; i < block.nCount; ++i) {
                    const int reg = block.nRegister + i;
                    if (reg == map.nControlWord || reg == map.nControlWordEnable)
                        continue;
                    const quint16 want = quint16(crt::atoi(m_downloads[c].raw.value(block.nSeq + i)));
                    const quint16 held = m_drive.Register(reg);
                    if (held != want) {
                        mismatch = QStringLiteral("register %1 (block %2) holds %3, the download wrote %4")
                                       .arg(reg)
                                       .arg(b)
                                       .arg(held)
                                       .arg(want);
                        break;
                    }
                }
            }
            if (mismatch.isEmpty()) {
                m_downloads.erase(m_downloads.begin(), m_downloads.begin() + c + 1);
                for (int b = 0; b < m_engine.WriteBlockCount(); ++b) {
                    const RegisterBlock& block = m_engine.WriteBlock(b);
                    for (int i = 0; i < block.nCount; ++i)
                        reportedWritten(block.nRegister + i, QStringLiteral("a download"));
                }
                // Its apply words, in their order.
                QList<unsigned> words;
                if (strategy)
                    for (const ControlWordFrame& f : strategy->DownloadApplyFrames())
                        words << f.nWord;
                if (wordsTaken(words, since))
                    return {};
                return excused(QStringLiteral("oracle 3: a download posted at %1 was reported carried out, but the "
                                              "drive has not taken its apply words since")
                                   .arg(seconds(since)));
            }
            oldest = mismatch;
        }
        return QStringLiteral("oracle 3: a download was reported carried out, but the drive holds none of those "
                              "posted: %1")
            .arg(oldest.isEmpty() ? QStringLiteral("no download was posted")
                                  : QStringLiteral("of the oldest, %1").arg(oldest));
    }
    default:
        return {};
    }
}

// ---------------------------------------------------------------- 9

QString ScenarioOracles::checkRunWord(quint16 word)
{
    // An apply word writes back the control word the drive last reported,
    // as the engine means it to (oracle 1 holds that it is one the drive
    // held): only a command's word is judged here.
    if ((word & CW_APPLY) != 0)
        return {};
    const unsigned run = word & (CW_RUN_FWD | CW_RUN_REV | CW_JOG);
    const unsigned bits[] = {CW_RUN_FWD, CW_RUN_REV, CW_JOG};
    const int commands[] = {CMD_FORWARD, CMD_REVERSE, CMD_JOG};
    for (int i = 0; i < 3; ++i) {
        if ((run & bits[i]) == 0)
            continue;
        // Posted after the stop last reported carried out was posted; before
        // any stop, the drive may run as it ran when the link started.
        if (m_stopReportedUs < 0 && (m_firstRunBits & bits[i]) != 0)
            continue;
        // (Posted at the same time, after it.)
        const qint64 lastUs = m_lastCommandUs.value(commands[i], -1);
        if (lastUs > m_stopPostedUs ||
            (lastUs == m_stopPostedUs && m_lastCommandOrder.value(commands[i], 0) > m_stopPostedOrder))
            continue;
        // The adapter's echo began and only single writes went out since,
        // up to the stop's report: their echoes were taken for the drive's
        // replies (a case the link cannot tell), and the drive works
        // through the words it queued.
        const QString why = echoJustBegan(m_stopReportedUs);
        if (!why.isEmpty()) {
            // The requests after those words wait behind them in the
            // drive's queue too (oracle 4).
            m_echoTakenForReplyUs =
                qMax(m_echoTakenForReplyUs, m_stopReportedUs >= 0 ? m_stopReportedUs : m_time.NowUs());
            m_trace.Add("judged", QStringLiteral("the control word %1 the drive took: excused, %2").arg(word).arg(why));
            continue;
        }
        return QStringLiteral("oracle 9: the drive took the control word %1 at %2, but no command %3 was posted %4")
            .arg(word)
            .arg(seconds(m_time.NowUs()))
            .arg(commands[i])
            .arg(m_stopReportedUs < 0 ? QStringLiteral("before it")
                                      : QStringLiteral("after the stop posted at %1 and reported carried out at %2")
                                            .arg(seconds(m_stopPostedUs), seconds(m_stopReportedUs)));
    }
    return {};
}

// ---------------------------------------------------------------- 4

void ScenarioOracles::LinkLost(const QString& verdict)
{
    m_losses.append({m_time.NowUs(), verdict, m_linkStartedUs});
}

QString ScenarioOracles::excuse(const Loss& loss) const
{
    const qint64 at = loss.atUs;
    for (qint64 lost : m_log.LineLosses())
        if (lost <= at && lost >= at - LINE_LOSS_WINDOW)
            return QStringLiteral("the line was lost at %1").arg(seconds(lost));
    // The request that caused it: the last one the master put on the line
    // on the link lost, before the verdict. The sends i to j are its sends
    // (the same frame sent again after the verdict, as the identification
    // at the next Online is, is another request's).
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    size_t i = sends.size();
    size_t j = sends.size();
    for (size_t k = 0; k < sends.size() && sends[k].atUs <= at; ++k) {
        if (sends[k].atUs < loss.linkStartedUs)
            continue;
        if (i == sends.size() || startsRequest(sends, k))
            i = k;
        j = k;
    }
    if (i == sends.size())
        return {};
    // The master's frames whose echoes were taken for the drive's replies
    // (oracle 3) went out one after the other: a drive that queues them
    // takes the request behind them while it has not run out of work since.
    if (m_echoTakenForReplyUs >= 0 && m_echoTakenForReplyUs <= sends[i].atUs &&
        !m_log.DriveIdleBetween(m_echoTakenForReplyUs, sends[i].atUs))
        return QStringLiteral("the drive took the request sent at %1 behind the frames sent since %2, when the "
                              "adapter's echo was taken for its reply")
            .arg(seconds(sends[i].atUs), seconds(m_echoTakenForReplyUs));
    // The same when the adapter's echo began as a single write went out
    // (its echo alone is taken for its reply) and the drive has not run out
    // of work since.
    qint64 began = -1;
    for (qint64 e : m_log.EchoStarts())
        if (e <= sends[i].atUs)
            began = e;
    if (began >= 0) {
        size_t k = 0;
        while (k < sends.size() && sends[k].atUs < began)
            ++k;
        if (k < i && sends[k].frame.size() == 8 && sends[k].frame.at(1) == char(FC_WRITE_SINGLE_REGISTER) &&
            !m_log.DriveIdleBetween(sends[k].atUs, sends[i].atUs))
            return QStringLiteral("the drive took the request sent at %1 behind the frames sent since %2, the "
                                  "single write whose echo, begun then, was taken for its reply")
                .arg(seconds(sends[i].atUs), seconds(sends[k].atUs));
    }
    bool answered = false;  // a send got a sound reply within the second after it
    bool everAnswered = false;
    QString quiet;          // a second after one of its sends with no sound reply at all
    size_t count = 0;  // the request's own sends, the link's read between them not counted
    for (size_t k = i; k <= j; ++k) {
        const LineLog::Send& s = sends[k];
        // The link's read of a single write's register is the request's
        // too: the drive late with it is late with the request (whose
        // sends after it may take their whole time).
        if (linkProbe(sends, k)) {
            if (s.driveLate && s.atUs + SECOND <= at)
                return QStringLiteral("the drive answered the read of the register sent at %1 later than a second")
                    .arg(seconds(s.atUs));
            continue;
        }
        ++count;
        answered = answered || (s.soundReplyUs >= 0 && s.soundReplyUs - s.atUs <= SECOND);
        everAnswered = everAnswered || s.soundReplyUs >= 0;
        const qint64 owedFrom = s.takenUs >= 0 ? s.takenUs : s.atUs;
        if (quiet.isEmpty() && owedFrom + SECOND <= at && !m_log.SoundReplyBetween(owedFrom, owedFrom + SECOND))
            quiet = seconds(s.atUs);
        // The drive owed the reply from a second after the send on (the
        // send the late one held up in the drive's queue, too).
        if (s.driveLate && s.atUs + SECOND <= at && s.atUs >= at - LATE_WINDOW)
            return QStringLiteral("the drive answered the send at %1 later than a second").arg(seconds(s.atUs));
    }
    // A single write whose reply came alone, no echo before it, on a line
    // the link had seen echo, and the read of the register after it could
    // not tell it from the echo of a write lost on its way (a case the link
    // cannot tell where the register held the value already). With only
    // such sends and sends with no sound reply, on every send the master
    // may make, the link could not know the drive got the write.
    if (sends[i].frame.size() == 8 && sends[i].frame.at(1) == char(FC_WRITE_SINGLE_REGISTER) &&
        count >= size_t(WireLink::REPLY_ATTEMPTS)) {
        bool loneCopy = false;
        bool untold = true;
        for (size_t k = i; k <= j && untold; ++k) {
            if (linkProbe(sends, k))
                continue;
            const bool alone = aloneUntold(sends, k);
            loneCopy = loneCopy || alone;
            untold = alone || sends[k].soundReplyUs < 0;
        }
        if (loneCopy && untold)
            return QStringLiteral("each send of the single write sent from %1 on got no sound reply, or one alone, "
                                  "with no echo before it, that the read of the register after it could not tell "
                                  "from the echo of a write lost on its way")
                .arg(seconds(sends[i].atUs));
    }
    // Only a request the master tried as often as it may: a link called
    // lost before the master sent again was lost too soon. Replies to
    // sends that waited in the drive's queue may come later than a
    // second after them: while sound replies kept coming within the
    // second, the drive was working through the master's sends.
    if (!answered && count >= size_t(WireLink::REPLY_ATTEMPTS) && sends[i].atUs + SECOND <= at &&
        sends[j].atUs >= at - SEND_WINDOW && (!quiet.isEmpty() || !everAnswered))
        return QStringLiteral("none of the %1 sends from %2 on got a sound reply within the second, %3")
            .arg(count)
            .arg(seconds(sends[i].atUs))
            .arg(everAnswered ? QStringLiteral("and none at all came in the second after the drive took (or was sent) the send at %1").arg(quiet)
                              : QStringLiteral("nor ever after"));
    return {};
}

QString ScenarioOracles::sendsAround(qint64 atUs) const
{
    QString out;
    for (const LineLog::Send& s : m_log.Sends()) {
        if (s.atUs < atUs - REPORT_WINDOW || s.atUs > atUs + SECOND)
            continue;
        out += QStringLiteral("    %1  %2  %3%4%5\n")
                   .arg(seconds(s.atUs), hex(s.frame.left(12)) + (s.frame.size() > 12 ? QStringLiteral(" ...") : QString()))
                   .arg(s.soundReplyUs < 0 ? QStringLiteral("no sound reply")
                                           : QStringLiteral("sound reply after %1 ms").arg((s.soundReplyUs - s.atUs) / 1000))
                   .arg(s.fault.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(QString::fromLatin1(s.fault)))
                   .arg(s.driveLate ? QStringLiteral(", the drive late")
                        : s.discarded ? QStringLiteral(", thrown away by the busy drive")
                        : s.takenUs > s.atUs + SECOND / 10
                            ? QStringLiteral(", taken %1 ms after the send").arg((s.takenUs - s.atUs) / 1000)
                            : QString());
    }
    return out;
}

QString ScenarioOracles::JudgeLosses(bool bFinal)
{
    const qint64 now = m_time.NowUs();
    while (!m_losses.isEmpty() && (bFinal || now >= m_losses.first().atUs + JUDGE_AFTER)) {
        const Loss loss = m_losses.takeFirst();
        const QString why = excuse(loss);
        if (!why.isEmpty()) {
            m_trace.Add("judged", QStringLiteral("the link was %1 at %2: excused, %3").arg(loss.verdict, seconds(loss.atUs), why));
            continue;
        }
        m_failureFromUs = loss.atUs - REPORT_WINDOW;
        return QStringLiteral("oracle 4: the link was %1 at %2, and nothing excuses it: no line was lost "
                              "shortly before, and the drive was not late with the last request before it, "
                              "which did not go without a sound reply on all its sends while the drive was "
                              "silent for a second; the sends around it:\n%3")
                .arg(loss.verdict, seconds(loss.atUs), sendsAround(loss.atUs));
    }
    return {};
}

// ---------------------------------------------------------------- 5

int ScenarioOracles::framesPerPosting(const QByteArray& f) const
{
    // Only the edition's control words go out more than once in one
    // posting: a step may write the same word twice.
    const ControlWordStrategy* strategy = m_engine.Profile().controlWords.get();
    const int cw = controlWordRegister();
    if (!strategy || word(f, 2) + 1 != cw)
        return 1;
    const bool block = f.at(1) == char(FC_WRITE_MULTIPLE_REGISTERS);
    const unsigned value = unsigned(word(f, block ? 7 : 4));
    QList<QList<ControlWordFrame>> steps{strategy->DownloadApplyFrames(), strategy->ApplyFrames(value),
                                         strategy->ApplyFrames(value & ~unsigned(CW_APPLY))};
    for (int c = CMD_FAULT_RESET; c <= CMD_STOP; ++c)
        steps.append(strategy->CommandFrames(c));
    int most = 1;
    for (const QList<ControlWordFrame>& step : steps) {
        int n = 0;
        for (const ControlWordFrame& frame : step)
            n += frame.nWord == value && frame.bBlock == block ? 1 : 0;
        most = qMax(most, n);
    }
    return most;
}

QString ScenarioOracles::CheckSends()
{
    if (!m_failure9.isEmpty())
        return std::exchange(m_failure9, QString());
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    const int cw = controlWordRegister();
    for (; m_sendsChecked < sends.size(); ++m_sendsChecked) {
        const size_t i = m_sendsChecked;
        const QByteArray& f = sends[i].frame;
        // 8: the engine reads only once the request it took has ended. A
        // read of one register right after a single write to it, while the
        // write has not ended, is the link's own: on a line that echoed, it
        // tells the write's reply from its echo.
        if (f.size() == 8 && f.at(1) == char(FC_READ_HOLDING_REGISTERS) && !linkProbe(sends, i)) {
            for (const Posting& p : m_postings) {
                if (p.state != Posting::Taken || p.takenUs >= sends[i].atUs)
                    continue;
                m_failureFromUs = p.postedUs - SECOND;
                return QStringLiteral("oracle 8: %1, posted at %2 and taken at %3, went without a word: the link did "
                                      "not end, no box came up, and the engine did not report it carried out, but it "
                                      "read again at %4")
                    .arg(describe(p.request), seconds(p.postedUs), seconds(p.takenUs), seconds(sends[i].atUs));
            }
        }
        if (const auto it = m_postedFrames.find(f); it != m_postedFrames.end() && ++it.value() > WireLink::REPLY_ATTEMPTS)
            return QStringLiteral("oracle 5: the write %1, posted once, went on the line %2 times")
                .arg(hex(f))
                .arg(it.value());
        if (!isWrite(f))
            continue;
        // The jog word goes out again while the jog is held, and the stop
        // word until the drive echoes it.
        const bool jogRepeat = f.at(1) == char(FC_WRITE_SINGLE_REGISTER) && word(f, 2) + 1 == cw &&
                               (word(f, 4) == CW_JOG || word(f, 4) == CW_STOP);
        if (jogRepeat)
            continue;
        // A request starts after a read reply: the writes between two reads
        // are one posting's. Each of its frames goes out at most
        // REPLY_ATTEMPTS times for each time the posting writes it.
        int count = 0;
        size_t first = i;
        for (size_t j = i + 1; j-- > 0 && isWrite(sends[j].frame);) {
            first = j;
            count += sends[j].frame == f ? 1 : 0;
        }
        const int allowed = WireLink::REPLY_ATTEMPTS * framesPerPosting(f);
        if (count > allowed)
            return QStringLiteral("oracle 5: the write %1 went on the line %2 times among the writes from %3 on, "
                                  "with no read between (at most %4)")
                .arg(hex(f))
                .arg(count)
                .arg(seconds(sends[first].atUs))
                .arg(allowed);
    }
    return {};
}

// ---------------------------------------------------------------- 6

namespace {

bool isRead(const QByteArray& f)
{
    return f.size() == 8 && f.at(1) == char(FC_READ_HOLDING_REGISTERS);
}

} // namespace

QString ScenarioOracles::JudgeStretches(bool bFinal)
{
    const qint64 now = m_time.NowUs();
    // Judged once the replies to its last sends are known.
    while (!m_stretches.isEmpty() && (now >= m_stretches.first().toUs + 3 * SECOND ||
                                      (bFinal && now > m_stretches.first().fromUs))) {
        const SlowStretch stretch = m_stretches.takeFirst();
        if (QString failure = judgeStretch(stretch, qMin(now, stretch.toUs)); !failure.isEmpty())
            return failure;
    }
    return {};
}

QString ScenarioOracles::judgeStretch(const SlowStretch& st, qint64 endUs)
{
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    auto skip = [&](const QString& why) {
        m_trace.Add("judged", QStringLiteral("slow stretch from %1 not judged: %2").arg(seconds(st.fromUs), why));
        return QString();
    };
    for (qint64 lost : m_log.LineLosses())
        if (lost >= st.fromUs - 2 * SECOND && lost < endUs)
            return skip(QStringLiteral("the line was lost at %1").arg(seconds(lost)));
    for (qint64 other : m_log.OtherFrames())
        if (other >= st.fromUs - 2 * SECOND && other < endUs)
            return skip(QStringLiteral("a frame of another node went on the line at %1").arg(seconds(other)));
    // An echo that began while only single writes went out is taken for
    // their replies (a case the link cannot tell): the drive queues them.
    for (qint64 changed : m_log.AdapterChanges())
        if (changed >= st.fromUs - 2 * SECOND && changed < endUs)
            return skip(QStringLiteral("the adapter changed at %1").arg(seconds(changed)));
    // The same where the adapter's echo, coming and going, began for the
    // link while single writes went out.
    for (qint64 began : m_log.EchoStarts())
        if (began >= st.fromUs - 2 * SECOND && began < endUs)
            return skip(QStringLiteral("the adapter's echo began at %1 as a single write went out").arg(seconds(began)));
    // The reply to the fifth read request answered in the stretch.
    int answered = 0;
    qint64 fifthUs = -1;
    for (size_t i = 0; i < sends.size() && sends[i].atUs < endUs && fifthUs < 0; ++i) {
        if (sends[i].atUs >= st.fromUs - 2 * SECOND && (!sends[i].fault.isEmpty() || sends[i].driveLate))
            return skip(QStringLiteral("the send at %1 was spoiled or the drive late").arg(seconds(sends[i].atUs)));
        if (sends[i].atUs < st.fromUs || !isRead(sends[i].frame) || !startsRequest(sends, i))
            continue;
        qint64 reply = -1;
        for (size_t k = i; k < sends.size() && (k == i || !startsRequest(sends, k)); ++k)
            if (sends[k].soundReplyUs >= 0 && (reply < 0 || sends[k].soundReplyUs < reply))
                reply = sends[k].soundReplyUs;
        if (reply >= 0 && ++answered == 5)
            fifthUs = reply;
    }
    if (fifthUs < 0)
        return skip(QStringLiteral("fewer than five reads answered in it"));
    const qint64 from = qMax(st.fromUs + 3 * SECOND, fifthUs);
    int frames = 0;
    int resends = 0;
    QString shown;
    for (size_t i = 0; i < sends.size() && sends[i].atUs < endUs; ++i) {
        if (sends[i].atUs >= st.fromUs - 2 * SECOND && (!sends[i].fault.isEmpty() || sends[i].driveLate))
            return skip(QStringLiteral("the send at %1 was spoiled or the drive late").arg(seconds(sends[i].atUs)));
        // The link's read of a single write's register (to tell the
        // write's reply from its echo) is no read of the engine's, nor a
        // resend of one.
        if (sends[i].atUs < from || !isRead(sends[i].frame) || linkProbe(sends, i))
            continue;
        ++frames;
        if (!startsRequest(sends, i)) {
            ++resends;
            if (resends <= 12)
                shown += QStringLiteral("    %1  %2 (first sent at %3)\n")
                             .arg(seconds(sends[i].atUs), hex(sends[i].frame))
                             .arg(seconds([&] {
                                 size_t f = i;
                                 while (f > 0 && !startsRequest(sends, f))
                                     --f;
                                 return sends[f].atUs;
                             }()));
        }
    }
    if (frames < 20)
        return skip(QStringLiteral("%1 read frames from %2 on").arg(frames).arg(seconds(from)));
    ++m_stretchesJudged;
    m_trace.Add("judged", QStringLiteral("slow stretch from %1 (%2 ms): %3 resends among %4 read frames from %5 to %6")
                              .arg(seconds(st.fromUs))
                              .arg(st.delayMs)
                              .arg(resends)
                              .arg(frames)
                              .arg(seconds(from), seconds(endUs)));
    if (resends * 10 <= frames)
        return {};
    m_failureFromUs = from - 2 * SECOND;
    return QStringLiteral("oracle 6: while the drive stayed slow (%1 ms, from %2 to %3), %4 of the %5 read frames "
                          "sent from %6 on were resends (at most one in ten); the first of them:\n%7")
        .arg(st.delayMs)
        .arg(seconds(st.fromUs), seconds(st.toUs))
        .arg(resends)
        .arg(frames)
        .arg(seconds(from), shown);
}

// ---------------------------------------------------------------- 11

qint64 ScenarioOracles::SilenceBoundUs(bool bAnswered) const
{
    // From the link's rules and constants, with the longest frame and reply
    // on the line (wireUs) and the adapter's holding of each (holdUs):
    // - the most a reply may take after the drive took the send (mostUs);
    // - the late limit, the longest a send's window stays open after the
    //   drive took it (lateUs): the earliest send still unanswered holds
    //   the line that long;
    // - a reply cut short is judged after CUT_SHORT_QUIET_MS of quiet
    //   line, and every send waits SEND_DELAY_MS of quiet line.
    const qint64 wireUs = 2 * 256 * m_setup.CharUs();
    const qint64 holdUs = 2 * m_setup.holdMs * MS;
    const qint64 mostUs = (WireLink::REPLY_WAIT_MAX_MS + WireLink::REPLY_ROOM_MS) * MS + wireUs;
    const qint64 lateUs = (WireLink::LATE_REPLY_MAX_MS + WireLink::SEND_DELAY_MS) * MS + wireUs;
    const qint64 judgedUs = (WireLink::CUT_SHORT_QUIET_MS + WireLink::SEND_DELAY_MS) * MS + holdUs;
    if (bAnswered) {
        // The drive answered the last request. A drive that is not late
        // answers each send within mostUs after it took it, and takes a
        // send once it answered the one before: the answers to a request's
        // REPLY_ATTEMPTS sends come within mostUs each, one after the
        // other, from the last send at the latest. The earliest send still
        // unanswered then holds the line up to lateUs after the answer
        // before it: when an answer spoiled beyond telling went to no send,
        // a later answer is credited to the send before its own, and its
        // own send waits out that window. A frame given up or cut off may
        // hold the line longer, but then the link has ended.
        return WireLink::REPLY_ATTEMPTS * mostUs + lateUs + judgedUs;
    }
    // The last request got no sound reply in time (lost, spoiled, late or
    // thrown away): its last send waits up to mostUs after bytes that came
    // within an earlier send's window (at most lateUs after the send), and
    // a reply begun waits out the cut-short quiet. Then the request goes
    // out again, or the link gives up and the main frame's supervision,
    // looking once a second, calls it lost: at the second look after the
    // last bytes heard (a late reply to a listed frame comes within its
    // window), or the third when bytes wait unread (SUPERVISION_US).
    return lateUs + mostUs + judgedUs + SUPERVISION_US;
}

QString ScenarioOracles::CheckSilence(qint64 wantedSinceUs)
{
    if (wantedSinceUs < 0)
        return {};
    const qint64 now = m_time.NowUs();
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    const qint64 from = sends.empty() ? wantedSinceUs : qMax(wantedSinceUs, sends.back().atUs);
    if (now - from <= qMin(SilenceBoundUs(true), SilenceBoundUs(false)))
        return {};
    // A line lost ends the link (the port closes until the user opens it
    // again) and an adapter changed is found by the next sends: silence
    // is counted from the Online after them, or from the last send, and
    // neither excuses more than the rules allow there. From the Online on,
    // the frames sent before it on the same device hold the first request
    // back until their windows close (within lateUs), and a request waits
    // for an echo the adapter no longer gives only until it was due
    // (within its time-out); the echo begun while single writes went out
    // holds the next request back up to the most a reply may take (the
    // drive's replies to them come while the master is silent).
    bool answered = true;
    QString last;
    if (!sends.empty() && sends.back().atUs >= wantedSinceUs) {
        // The drive answered the last request: a sound reply within the
        // second after one of its sends, and none of them late or thrown
        // away.
        size_t i = sends.size() - 1;
        while (i > 0 && !startsRequest(sends, i))
            --i;
        bool sound = false;
        bool late = false;
        for (size_t k = i; k < sends.size(); ++k) {
            const LineLog::Send& s = sends[k];
            late = late || s.driveLate || s.discarded;
            sound = sound || (s.soundReplyUs >= 0 && s.soundReplyUs - s.atUs <= SECOND);
        }
        answered = sound && !late;
        last = answered ? QStringLiteral(", after its last request (sent from %1 on) was answered").arg(seconds(sends[i].atUs))
                        : QStringLiteral(", after its last request (sent from %1 on) got no sound reply in time")
                              .arg(seconds(sends[i].atUs));
    }
    const qint64 bound = SilenceBoundUs(answered);
    if (now - from <= bound)
        return {};
    m_failureFromUs = from - 3 * SECOND;
    return QStringLiteral("oracle 11: the master has sent nothing since %1 (%2 s), while the user wants the link "
                          "since %3%4 (the rules allow %5 s); the sends before:\n%6")
        .arg(seconds(from), seconds(now - from), seconds(wantedSinceUs), last, seconds(bound), sendsAround(from));
}
