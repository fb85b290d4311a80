#include "tests/scenario/ScenarioOracles.h"

#include <QStringList>

#include "engine/ValueHelpers.h"
#include "platform/Crt.h"
#include "tests/drive/ModbusFrame.h"
#include "tests/scenario/LineLog.h"
#include "tests/scenario/ScenarioTrace.h"
#include "tests/scenario/VirtualDrive.h"
#include "tests/support/VirtualTime.h"

namespace {

constexpr qint64 SECOND = 1000000;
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

unsigned commandWord(int command)
{
    switch (command) {
    case CMD_FAULT_RESET: return CW_FAULT_RESET;
    case CMD_SAVE_PARAMS: return CW_SAVE_PARAMS;
    case CMD_FORWARD: return CW_RUN_FWD;
    case CMD_REVERSE: return CW_RUN_REV;
    case CMD_JOG: return CW_JOG;
    default: return CW_STOP;
    }
}

// The first send of each request: consecutive sends of the same frame are
// sends of one request until one of them is answered before the next goes
// out (a step may write the same word twice, and a jog repeats its word).
bool startsRequest(const std::vector<LineLog::Send>& sends, size_t i)
{
    if (i == 0)
        return true;
    const LineLog::Send& prev = sends[i - 1];
    return prev.frame != sends[i].frame || (prev.soundReplyUs >= 0 && prev.soundReplyUs <= sends[i].atUs);
}

} // namespace

ScenarioOracles::ScenarioOracles(CKorvexView& engine, VirtualDrive& drive, const LineLog& log,
                                 const VirtualTime& time, ScenarioTrace& trace)
    : m_engine(engine)
    , m_drive(drive)
    , m_log(log)
    , m_time(time)
    , m_trace(trace)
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
            RegisterChanged(it.key(), v);
}

void ScenarioOracles::RegisterChanged(int registerNumber, quint16 value)
{
    if (registerNumber == controlWordRegister())
        m_controlWordWrites.push_back({m_time.NowUs(), value});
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
            return {};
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
    for (int k = 0; k < rows; ++k)
        if (QString failure = check(k); !failure.isEmpty())
            return failure;
    if (rows <= IDENTIFICATION_SLOT)
        return check(IDENTIFICATION_SLOT);
    return {};
}

// ---------------------------------------------------------------- 3

void ScenarioOracles::PostedWriteParam(int registerNumber, int rawValue)
{
    m_postedFrames.insert(ModbusFrame::writeSingleRequest(m_drive.Node(), registerNumber, rawValue), 0);
}

void ScenarioOracles::PostedControl(int command)
{
    m_controlPostings[command].append(m_time.NowUs());
}

void ScenarioOracles::PostedCoastStop()
{
    m_coastPostings.append(m_time.NowUs());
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

QString ScenarioOracles::CheckCarriedOut(const EngineRequest& r)
{
    const int cw = controlWordRegister();
    switch (r.nCode) {
    case REQ_WRITE_PARAM:
    case REQ_WRITE_REGISTER: {
        if (r.nCode == REQ_WRITE_REGISTER && r.nRegister == cw) {
            const qint64 since = m_coastPostings.isEmpty() ? 0 : m_coastPostings.takeFirst();
            if (acceptedWrite(r.nValue, since))
                return {};
            return QStringLiteral("oracle 3: the write of %1 to the control word (register %2) posted at %3 was "
                                  "reported carried out, but the drive has taken no such word since")
                .arg(r.nValue)
                .arg(cw)
                .arg(seconds(since));
        }
        const quint16 held = m_drive.Register(r.nRegister);
        if (held == quint16(r.nValue))
            return {};
        QStringList history;
        for (quint16 v : m_drive.History(r.nRegister))
            history << QString::number(v);
        history.sort();
        return QStringLiteral("oracle 3: the write of %1 to register %2 was reported carried out, but the drive "
                              "holds %3 there (it has held %4)")
            .arg(quint16(r.nValue))
            .arg(r.nRegister)
            .arg(held)
            .arg(history.join(QLatin1Char(' ')));
    }
    case REQ_CONTROL_WORD: {
        QList<qint64>& postings = m_controlPostings[r.nCommand];
        const qint64 since = postings.isEmpty() ? 0 : postings.takeFirst();
        const unsigned word = commandWord(r.nCommand);
        // Taken since it was posted, or held by the drive all along (a jog
        // let go while the coast stop's word, the same, was on its way).
        if (acceptedWrite(int(word), since) || m_drive.Register(cw) == quint16(word))
            return {};
        return QStringLiteral("oracle 3: command %1 posted at %2 was reported carried out, but the drive has "
                              "taken no control word %3 (register %4) since")
            .arg(r.nCommand)
            .arg(seconds(since))
            .arg(word)
            .arg(cw);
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
                return {};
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

// ---------------------------------------------------------------- 4

void ScenarioOracles::LinkLost(const QString& verdict)
{
    m_losses.append({m_time.NowUs(), verdict});
}

QString ScenarioOracles::excuse(const Loss& loss) const
{
    const qint64 at = loss.atUs;
    for (qint64 lost : m_log.LineLosses())
        if (lost <= at && lost >= at - LINE_LOSS_WINDOW)
            return QStringLiteral("the line was lost at %1").arg(seconds(lost));
    // The latest of the sends that excuse it.
    QString why;
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    size_t i = 0;
    while (i < sends.size() && sends[i].atUs <= at) {
        size_t j = i;
        // The sends i to j are one request's, as far as they came before
        // the verdict (the same frame sent again after it, as the
        // identification at the next Online is, is another request).
        while (j + 1 < sends.size() && sends[j + 1].atUs <= at && !startsRequest(sends, j + 1))
            ++j;
        bool answered = false;  // a send got a sound reply within the second after it
        bool everAnswered = false;
        QString quiet;          // a second after one of its sends with no sound reply at all
        for (size_t k = i; k <= j; ++k) {
            const LineLog::Send& s = sends[k];
            answered = answered || (s.soundReplyUs >= 0 && s.soundReplyUs - s.atUs <= SECOND);
            everAnswered = everAnswered || s.soundReplyUs >= 0;
            const qint64 owedFrom = s.takenUs >= 0 ? s.takenUs : s.atUs;
            if (quiet.isEmpty() && owedFrom + SECOND <= at && !m_log.SoundReplyBetween(owedFrom, owedFrom + SECOND))
                quiet = seconds(s.atUs);
            // The drive owed the reply from a second after the send on
            // (the send the late one held up in the drive's queue, too).
            if (s.driveLate && s.atUs + SECOND <= at && s.atUs >= at - LATE_WINDOW)
                why = QStringLiteral("the drive answered the send at %1 later than a second").arg(seconds(s.atUs));
        }
        // Only a request the master tried as often as it may: a link called
        // lost before the master sent again was lost too soon. Replies to
        // sends that waited in the drive's queue may come later than a
        // second after them: while sound replies kept coming within the
        // second, the drive was working through the master's sends.
        if (!answered && j - i + 1 >= size_t(WireLink::REPLY_ATTEMPTS) && sends[i].atUs + SECOND <= at &&
            sends[j].atUs >= at - SEND_WINDOW && (!quiet.isEmpty() || !everAnswered))
            why = QStringLiteral("none of the %1 sends from %2 on got a sound reply within the second, %3")
                      .arg(j - i + 1)
                      .arg(seconds(sends[i].atUs))
                      .arg(everAnswered ? QStringLiteral("and none at all came in the second after the drive took (or was sent) the send at %1").arg(quiet)
                                        : QStringLiteral("nor ever after"));
        i = j + 1;
    }
    return why;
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
        m_failureFromUs = loss.atUs - REPORT_WINDOW;
        const QString why = excuse(loss);
        if (!why.isEmpty()) {
            m_trace.Add("judged", QStringLiteral("the link was %1 at %2: excused, %3").arg(loss.verdict, seconds(loss.atUs), why));
            continue;
        }
        return QStringLiteral("oracle 4: the link was %1 at %2, and nothing excuses it: no line was lost "
                              "shortly before, the drive was never late, and no request went without a sound "
                              "reply on all its sends while the drive was silent for a second; the sends "
                              "around it:\n%3")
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
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    const int cw = controlWordRegister();
    for (; m_sendsChecked < sends.size(); ++m_sendsChecked) {
        const size_t i = m_sendsChecked;
        const QByteArray& f = sends[i].frame;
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
        if (sends[i].atUs < from || !isRead(sends[i].frame))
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
