/*
 * Plays one randomized scenario against a virtual drive and judges the engine the whole way
 * through. The constructor draws the setup. Play runs setUp, which builds the host, the engine on
 * a virtual line, the oracles, the drive contents and the wire. It then schedules the first
 * Online, the user's operations and the drive's own changes, and runs virtual time to the end.
 * After every event, afterEvent asks the oracles whether the engine still keeps its rules; the
 * first failure stops time and is kept in m_failure. At the end, Play waits for requests still
 * open, runs the final checks and builds the outcome and report.
 */
#include "tests/scenario/ScenarioPlayer.h"

#include <cmath>
#include <limits>

#include "compact/CompactProfile.h"
#include "engine/CommSettings.h"
#include "engine/KorvexView.h"
#include "engine/ValueHelpers.h"
#include "full/FullProfile.h"
#include "platform/Crt.h"
#include "tests/scenario/ScenarioHost.h"
#include "tests/scenario/ScenarioOracles.h"
#include "tests/scenario/ScenarioRandom.h"
#include "tests/scenario/ScenarioWire.h"
#include "tests/support/VirtualLine.h"

namespace {

// Virtual time is counted in microseconds, so one millisecond is 1000 units and SECOND is one
// million.
constexpr qint64 MS = 1000;
constexpr qint64 SECOND = 1000 * MS;
// Before the drive is online, a master that has sent nothing for this long
// has given the link up.
constexpr qint64 SILENT_LINK = 3 * SECOND;
// Path the virtual line is given; goOnline later takes the path back from the line itself.
constexpr char PORT_PATH[] = "/dev/ttyVIRTUAL0";

// The Full edition gets the full profile; any other value gets the compact one.
EditionProfile profileOf(ScenarioEdition edition)
{
    return edition == ScenarioEdition::Full ? FullProfile() : CompactProfile();
}

// Readable name for a link verdict, used only in trace lines.
QString verdictName(CKorvexView::LinkVerdict v)
{
    switch (v) {
    case CKorvexView::LinkVerdict::Alive: return QStringLiteral("alive");
    case CKorvexView::LinkVerdict::Quiet: return QStringLiteral("quiet");
    case CKorvexView::LinkVerdict::Unsure: return QStringLiteral("unsure");
    case CKorvexView::LinkVerdict::Lost: return QStringLiteral("lost");
    }
    return QString();
}

// Maps 9600 and 19200 to their settings indexes; every other rate falls to the default index.
int baudIndex(int baud)
{
    switch (baud) {
    case 9600: return 5;
    case 19200: return 6;
    default: return 9;  // 115200
    }
}

} // namespace

// The slow-stretch count is appended only when at least one stretch was judged, so runs without
// stretches keep the shorter summary.
QString ScenarioOutcome::Summary() const
{
    QString out = QStringLiteral("%1 frames sent, %2 poll cycles, %3 requests carried out, %4 links lost, "
                                 "%5 writes posted (%6 sent twice, %7 three times)")
                      .arg(sends)
                      .arg(pollCycles)
                      .arg(carriedOut)
                      .arg(linkLosses)
                      .arg(writesPosted)
                      .arg(writesSentTwice)
                      .arg(writesSentThrice);
    if (stretchesJudged > 0)
        out += QStringLiteral(", %1 slow stretches judged").arg(stretchesJudged);
    return out;
}

// m_later, m_newer and m_newest are forks of the main random stream, passed on to the wire. The
// setup is drawn from the main stream for the given edition and duration limit.
ScenarioPlayer::ScenarioPlayer(ScenarioRandom& random, ScenarioEdition edition, quint64 seed, int maxDurationS)
    : m_random(random)
    , m_later(random.Fork(2))
    , m_newer(random.Fork(4))
    , m_newest(random.Fork(6))
    , m_setup(ScenarioSetup::Draw(random, edition, maxDurationS))
    , m_trace(m_time)
    , m_drive(m_setup.node)
    , m_profile(profileOf(edition))
{
    // The seed is stored in the drawn setup so that Play's replay line can name it; zero is
    // treated there as a fuzz input.
    m_setup.seed = seed;
}

ScenarioPlayer::~ScenarioPlayer()
{
    // The wire and the oracles look at the engine and the line it owns.
    m_oracles.reset();
    m_wire.reset();
    m_engine.reset();
}

// ---------------------------------------------------------------- set-up

bool ScenarioPlayer::setUp()
{
    // The drive is checked before anything else is built. A failed check leaves m_oracles null,
    // and Play then skips the oracle counts.
    if (!m_drive.IsReady()) {
        m_failure = QStringLiteral("the drive could not be set up: %1").arg(m_drive.ErrorString());
        return false;
    }
    // The Full edition identifies with a fixed version string; the compact one uses the profile's
    // default user version.
    const QString version = m_setup.edition == ScenarioEdition::Full ? QStringLiteral("V2.09")
                                                                     : m_profile.strDefaultUserVersion;
    m_host = std::make_unique<ScenarioHost>(m_time, m_profile, version);
    m_host->Frame().m_nNodeAddress = m_setup.node;
    m_engine = NewVirtualEngine(m_time, *m_host, m_profile, QString::fromLatin1(PORT_PATH), &m_line);
    // Fewer than two read blocks means the version's catalogue gives nothing to poll, and the run
    // fails before the oracles exist.
    if (m_engine->ReadBlockCount() < 2) {
        m_failure = QStringLiteral("the catalogue of %1 gives no poll blocks").arg(version);
        return false;
    }
    m_oracles = std::make_unique<ScenarioOracles>(*m_engine, m_host->Texts(), m_drive, m_log, m_time, m_trace, m_setup);
    // The drive is filled before the change handler is installed, so its initial values do not
    // reach the oracles as changes made while running.
    fillDrive();
    m_drive.SetChangeHandler([this](int reg, quint16 value) { m_oracles->RegisterChanged(reg, value); });
    m_oracles->Start();
    m_oracles->SetStretches(m_setup.stretches);
    m_wire = std::make_unique<ScenarioWire>(m_time, *m_line, m_drive, m_random, m_later, m_newer, m_newest, m_setup,
                                            m_trace, m_log);

    QObject::connect(m_engine.get(), &CKorvexView::RequestCarriedOut,
                     [this](const EngineRequest& r) { onCarriedOut(r); });
    QObject::connect(m_engine.get(), &CKorvexView::DriveRefused, [this] { onDriveRefused(); });
    // Every message box is traced, with its first 120 characters and line breaks shown as " / ".
    // The oracles judge it, and it is answered No when it offers Yes/No (with or without Cancel)
    // and OK otherwise, so confirmations are always declined.
    m_ui.setHandler([this](const RecordedBox& box) {
        m_trace.Add("box", box.text.left(120).replace(QLatin1String("\r\n"), QLatin1String(" / ")));
        if (QString failure = m_oracles->BoxShown(box.text); !failure.isEmpty())
            fail(failure);
        const unsigned type = box.style & MB_TYPEMASK;
        return type == MB_YESNO || type == MB_YESNOCANCEL ? int(IDNO) : int(IDOK);
    });
    return true;
}

// Gives each tabled register its own value, picks the monitor's starting rows, and collects the
// rows user writes may target and the registers the drive may change unprompted.
void ScenarioPlayer::fillDrive()
{
    // Every row its own value; the identification register the edition's.
    const ParameterTables& t = m_engine->Tables();
    const RegisterMap& map = m_profile.registers;
    for (int k = 0; k < t.allRows(); ++k) {
        const int reg = CodeToRegister(ParamCell(t.allParamsN(), k, PCOL_CODE));
        // Rows without a register (code gives zero or less) and the identification register are
        // skipped; the latter gets the profile's fixed value after the loop.
        if (reg <= 0 || reg == map.nDriveId)
            continue;
        m_drive.SetRegister(reg, freshDriveValue());
        m_monitorRows.push_back(k);
    }
    m_drive.SetRegister(map.nDriveId, quint16(m_profile.nDriveIdValue));
    // The monitor page gives every channel a row when it opens.
    if (m_profile.bMonitorPage && !m_monitorRows.empty()) {
        for (int i = 0; i < CKorvexView::MONITOR_CHANNELS; ++i) {
            const int row = m_random.pick(m_monitorRows);
            m_engine->SetMonitorChannel(i, row, CodeToRegister(ParamCell(t.allParamsN(), row, PCOL_CODE)));
        }
    }

    // Parameter writes go to the rows a download writes, less those whose
    // change the user must confirm (they may cut the link).
    QSet<int> written;
    for (int b = 0; b < m_engine->WriteBlockCount(); ++b) {
        const RegisterBlock& block = m_engine->WriteBlock(b);
        for (int i = 0; i < block.nCount; ++i) {
            written.insert(block.nRegister + i);
            // A row is writable only if the table row at the block's sequence position really maps
            // to that register, so a block whose rows and registers do not line up gives no
            // writable rows.
            if (!m_profile.NeedsConfirmation(block.nRegister + i) &&
                CodeToRegister(ParamCell(t.allParamsN(), block.nSeq + i, PCOL_CODE)) == block.nRegister + i)
                m_writableRows.push_back(block.nSeq + i);
        }
    }
    // The drive changes values of its own that no one writes (its running
    // frequency, currents, terminal states), but not those the engine
    // acts on.
    const QSet<int> acted{map.nControlWord, map.nControlWordEnable, map.nDriveId, map.nRunning,
                          map.nDriveHealthy, map.nUserCode,         map.nFaultCode};
    // live removes duplicates when several read blocks cover the same register, so each register
    // appears once in m_liveRegisters.
    QSet<int> live;
    for (int b = 0; b < m_engine->ReadBlockCount(); ++b) {
        const RegisterBlock& block = m_engine->ReadBlock(b);
        for (int i = 0; i < block.nCount; ++i) {
            const int reg = block.nRegister + i;
            if (!written.contains(reg) && !acted.contains(reg) && !m_profile.IsCommandRegister(reg) && !live.contains(reg)) {
                live.insert(reg);
                m_liveRegisters.push_back(reg);
            }
        }
    }
}

// Draws until the value is one not given out before. Once more than 60000 of the 65536 values are
// used, any draw is accepted, so the loop cannot spin forever.
quint16 ScenarioPlayer::freshDriveValue()
{
    for (;;) {
        const quint16 v = quint16(m_random.between(0, 0xFFFF));
        if (!m_driveValues.contains(v) || m_driveValues.size() > 60000) {
            m_driveValues.insert(v);
            return v;
        }
    }
}

// ---------------------------------------------------------------- playing

ScenarioOutcome ScenarioPlayer::Play(bool bReportAlways)
{
    // The run's end in virtual microseconds; for example, a 30-second setup ends at 30,000,000.
    const qint64 end = m_setup.durationS * SECOND;
    if (setUp()) {
        // After this hook is set, every event processed by virtual time is followed by
        // afterEvent's checks.
        m_time.setAfterEach([this] { afterEvent(); });
        m_wire->StartLineFaults(end);
        // The first Online comes between 0 and 500 ms after the start.
        scheduleOnline(0, 500);
        scheduleUserOp(end);
        scheduleDriveChange(end);
        // The wait for open postings runs only when runUntil returns true; a fail() stops time,
        // and then the wait is skipped.
        if (m_time.runUntil(end))
            waitForPostings(end);
        // The final checks run in a fixed order, and only the first failure is kept.
        if (m_failure.isEmpty() && m_time.runaway())
            m_failure = QStringLiteral("Qt kept handling events without end after an event");
        if (m_failure.isEmpty())
            m_failure = m_oracles->CheckTables(true);
        if (m_failure.isEmpty())
            m_failure = m_oracles->JudgeLosses(true);
        if (m_failure.isEmpty())
            m_failure = m_oracles->JudgeStretches(true);
        if (!m_failure.isEmpty())
            m_failureFromUs = m_oracles->FailureFromUs();
    }
    if (m_oracles) {
        const QHash<QByteArray, int>& writes = m_oracles->WriteSends();
        m_outcome.writesPosted = static_cast<int>(writes.size());
        // Each posted write frame counts once in writesPosted. A frame sent exactly twice counts
        // as sent twice, and one sent three or more times counts as sent thrice.
        for (int n : writes) {
            m_outcome.writesSentTwice += n == 2 ? 1 : 0;
            m_outcome.writesSentThrice += n >= 3 ? 1 : 0;
        }
        m_outcome.stretchesJudged = m_oracles->StretchesJudged();
    }
    m_outcome.sends = static_cast<int>(m_log.Sends().size());
    m_outcome.failure = m_failure;
    if (!m_failure.isEmpty() || bReportAlways) {
        // On failure the trace is dumped from the failure's start, 1500 lines when that point is
        // known and 300 when it is negative. A report asked for always dumps the whole trace from
        // zero.
        const qint64 from = bReportAlways ? 0 : m_failureFromUs;
        const int lines = bReportAlways ? std::numeric_limits<int>::max() : from >= 0 ? 1500 : 300;
        const QString replay = m_setup.seed == 0 ? QStringLiteral("the fuzz target with the input as its argument")
                                                 : QStringLiteral("KORVEX_SCENARIO_SEED=%1").arg(m_setup.seed);
        m_outcome.report = QStringLiteral("%1\nscenario: %2\nreplay: %3\nit got through: %4\n"
                                          "last events (virtual seconds):\n%5")
                               .arg(m_failure.isEmpty() ? QStringLiteral("every oracle held") : m_failure,
                                    m_setup.Describe(), replay)
                               .arg(m_outcome.Summary(), m_trace.Dump(from, lines));
    }
    return m_outcome;
}

void ScenarioPlayer::waitForPostings(qint64 endUs)
{
    // Oracle 8: every request posted has ended by the run's end. One still
    // open is waited for (the user starts nothing new, but releases a jog
    // held; the drive, the line and the main frame go on), as long as the
    // rules allow for what is open while the user wants the link. The
    // user, whose link ended, goes online again within seconds (once the
    // port is back).
    constexpr qint64 STEP = 100 * MS;
    // The limit on waiting while the user does not have the link (offline, or the port closed).
    constexpr qint64 UNWANTED_MOST = 60 * SECOND;
    // The bound is what was open when the wait began (as postings end,
    // what is left needs less, but the time waited counts from then).
    qint64 wanted = 0;
    qint64 unwanted = 0;
    qint64 limit = 0;
    // The loop ends when the oracles report no open posting (a bound of zero or less), when a
    // failure is recorded, or when a step of time does not complete.
    for (qint64 bound = m_oracles->EndBoundUs(); bound > 0 && m_failure.isEmpty(); bound = m_oracles->EndBoundUs()) {
        limit = qMax(limit, bound);
        // For example, a bound of 2 s seen at the start fails once more than 2 s of wanted time
        // has passed, on the 21st step at 2.1 s, even if later bounds are smaller.
        if (wanted > limit || unwanted > UNWANTED_MOST) {
            fail(m_oracles->CheckEnded(endUs, wanted) +
                 (unwanted > UNWANTED_MOST ? QStringLiteral("; the user has not gone online again for %1 s").arg(unwanted / SECOND)
                                           : QString()));
            return;
        }
        (m_bWanted && m_engine->IsPortOpen() ? wanted : unwanted) += STEP;
        if (!m_time.runUntil(m_time.NowUs() + STEP))
            return;
    }
}

// Only the first failure is kept. Later calls return at once, so the trace and the failure start
// point stay those of the first one.
void ScenarioPlayer::fail(const QString& failure)
{
    if (!m_failure.isEmpty())
        return;
    m_failure = failure;
    if (m_oracles)
        m_failureFromUs = m_oracles->FailureFromUs();
    m_trace.Add("FAILED", failure.section(QLatin1Char('\n'), 0, 0));
    // Stopping time makes the running runUntil return, which ends the main run or the wait.
    m_time.stop();
}

// Runs after every virtual event until a failure is recorded. It keeps the highest poll count seen
// and makes the oracles follow requests before the checks run, which stop at the first failure.
void ScenarioPlayer::afterEvent()
{
    if (!m_failure.isEmpty())
        return;
    m_outcome.pollCycles = qMax(m_outcome.pollCycles, m_engine->PollCycles());
    m_oracles->FollowRequests();
    QString failure = m_oracles->CheckTables(false);
    if (failure.isEmpty())
        failure = m_oracles->CheckSends();
    if (failure.isEmpty())
        failure = m_oracles->CheckSilence(m_bWanted && m_engine->IsPortOpen() ? m_onlineAtUs : -1);
    if (failure.isEmpty())
        failure = m_oracles->JudgeLosses(false);
    if (failure.isEmpty())
        failure = m_oracles->JudgeStretches(false);
    if (!failure.isEmpty())
        fail(failure);
}

// ---------------------------------------------------------------- the main frame

void ScenarioPlayer::scheduleOnline(int fromMs, int toMs)
{
    // Cancelling first leaves at most one pending Online attempt, however many paths ask for one.
    m_time.cancel(m_onlineRetry);
    m_onlineRetry = m_time.scheduleIn(m_random.between(fromMs, toMs) * MS, [this] {
        m_onlineRetry = 0;
        goOnline();
    });
}

void ScenarioPlayer::goOnline()
{
    // As the online command does it: the port opened anew, the drive
    // identified before anything else.
    m_trace.Add("user", QStringLiteral("Online"));
    // The frame's online and password flags are cleared, so the engine has to identify the drive
    // again.
    MainFrameState& f = m_host->Frame();
    f.m_bOnline = 0;
    f.m_bPasswordAsked = 0;
    if (m_engine->IsPortOpen()) {
        m_engine->OnLinkDown();
        m_engine->ClosePort();
    }
    m_oracles->LinkEnded(QStringLiteral("Online again"));
    SavedCommSettings s;
    s.nNodeAddress = m_setup.node;
    s.strPortPath = m_line->Path();
    s.nBaudRate = baudIndex(m_setup.baud);
    // Parity 'E' gives setting 1; any other parity gives 2.
    s.nParity = m_setup.parity == 'E' ? 1 : 2;
    s.nDataBits = 0;
    s.nStopBits = 1;
    QString error;
    // A port that does not open is tried again 0.5–3 s later, and m_bWanted is not set until the
    // port has opened.
    if (!m_engine->OpenPort(s, &error)) {
        m_trace.Add("user", QStringLiteral("the port does not open: %1").arg(error));
        scheduleOnline(500, 3000);
        return;
    }
    m_oracles->LinkStarted();
    if (!m_engine->StartCommunication()) {
        fail(QStringLiteral("the engine refused to start the link to node %1").arg(m_setup.node));
        return;
    }
    m_oracles->LinkEnded(QStringLiteral("Online again"));
    m_bWanted = true;
    if (m_setup.scopeOnline && m_profile.bMonitorPage) {
        m_trace.Add("user", QStringLiteral("scope started"));
        m_engine->StartMonitor();
    }
    // Marks when Online began; the silence checks here and in afterEvent count from this time.
    m_onlineAtUs = m_time.NowUs();
    // The main frame's status timer: a look at the link every second.
    m_time.cancel(m_tick);
    m_tick = m_time.scheduleIn(SECOND, [this] { supervise(); });
}

// Rescheduled first, so the once-a-second tick keeps going whichever branch returns early; only
// linkLost and goOffline cancel it.
void ScenarioPlayer::supervise()
{
    m_tick = m_time.scheduleIn(SECOND, [this] { supervise(); });
    if (QString failure = m_oracles->CheckTables(true); !failure.isEmpty()) {
        fail(failure);
        return;
    }
    MainFrameState& f = m_host->Frame();
    // An online frame leaves the judgement to the engine, and only a Lost verdict ends the link.
    if (f.m_bOnline == 1) {
        const CKorvexView::LinkVerdict v = m_engine->JudgeLink();
        if (v != CKorvexView::LinkVerdict::Alive)
            m_trace.Add("verdict", verdictName(v));
        if (v == CKorvexView::LinkVerdict::Lost)
            linkLost(QStringLiteral("called lost by the link supervision"));
        return;
    }
    if (!m_bWanted)
        return;
    if (!m_engine->IsPortOpen()) {
        // The port went away before the drive was online: the user tries again.
        m_bWanted = false;
        scheduleOnline(500, 3000);
        return;
    }
    const std::vector<LineLog::Send>& sends = m_log.Sends();
    // The last sign of the master is its latest send or the moment of going online, whichever is
    // later. For example, online at 10 s with no sends fails after 13 s.
    const qint64 last = qMax(m_onlineAtUs, sends.empty() ? 0 : sends.back().atUs);
    if (m_time.NowUs() - last > SILENT_LINK) {
        m_trace.Add("verdict", QStringLiteral("the master has gone silent before the drive was online"));
        linkLost(QStringLiteral("given up before the drive was online (the master fell silent)"));
    }
}

void ScenarioPlayer::linkLost(const QString& verdict)
{
    // As the main frame does: nothing more is sent, the box says so (with
    // how far a download got), and Online works again once it is closed.
    ++m_outcome.linkLosses;
    // The oracles hear of the loss before the engine drops the link, so they judge the verdict
    // against the state it was given for.
    m_oracles->LinkLost(verdict);
    m_engine->OnLinkDown();
    m_oracles->LinkEnded(QStringLiteral("the link was %1").arg(verdict));
    // Any download the loss cut short is taken from the engine here, as the main frame does when
    // it shows how far a download got.
    m_engine->TakeCutShortDownload();
    m_host->Frame().m_bOnline = 0;
    // Supervision is restarted so the next link is judged from scratch; the tick stops until the
    // next Online starts a new one.
    m_engine->RestartLinkSupervision();
    m_bWanted = false;
    m_time.cancel(m_tick);
    m_tick = 0;
    scheduleOnline(500, 3000);
}

// After a refusal the user waits 1–5 s before Online again.
void ScenarioPlayer::onDriveRefused()
{
    // The main frame goes offline; the user may try again.
    m_trace.Add("engine", QStringLiteral("drive refused"));
    goOffline();
    scheduleOnline(1000, 5000);
}

// Closes the port and clears the frame's online state, the wanted flag and the tick, but schedules
// nothing; each caller decides when Online comes back.
void ScenarioPlayer::goOffline()
{
    m_engine->OnLinkDown();
    m_engine->ClosePort();
    m_oracles->LinkEnded(QStringLiteral("offline"));
    m_engine->TakeCutShortDownload();
    m_host->Frame().m_bOnline = 0;
    m_bWanted = false;
    m_time.cancel(m_tick);
    m_tick = 0;
}

// Every carried-out request is counted and traced, then checked by the oracles against what was
// posted.
void ScenarioPlayer::onCarriedOut(const EngineRequest& r)
{
    ++m_outcome.carriedOut;
    m_trace.Add("engine", QStringLiteral("carried out: request %1, register %2, value %3, command %4")
                              .arg(r.nCode)
                              .arg(r.nRegister)
                              .arg(r.nValue)
                              .arg(r.nCommand));
    if (QString failure = m_oracles->CheckCarriedOut(r); !failure.isEmpty())
        fail(failure);
}

// ---------------------------------------------------------------- the user

void ScenarioPlayer::scheduleUserOp(qint64 untilUs)
{
    // Operations come every 0.3–6 s. An operation that fires after the run's end does nothing, and
    // no new one is scheduled from one that fires at or after it.
    m_time.scheduleIn(m_random.between(300, 6000) * MS, [this, untilUs] {
        // Nothing new after the run's end, while it waits for what is open.
        if (m_time.NowUs() > untilUs)
            return;
        userOp();
        if (m_time.NowUs() < untilUs)
            scheduleUserOp(untilUs);
    });
}

// One roll of 0–99 chooses the operation. Online-only branches fall through when offline, so an
// offline roll of 20 opens the monitor on profiles that have one; rolls from 88 up do nothing.
void ScenarioPlayer::userOp()
{
    const bool online = m_host->Frame().m_bOnline == 1;
    const int dice = m_random.between(0, 99);
    if (dice < 5)
        offlineThenOnline();
    else if (dice < 35 && online)
        writeParameter();
    else if (dice < 55 && online)
        controlWord();
    else if (dice < 63 && online)
        jog();
    else if (dice < 80 && m_profile.bMonitorPage)
        monitor();
    else if (dice < 88 && online)
        download();
}

void ScenarioPlayer::offlineThenOnline()
{
    m_trace.Add("user", QStringLiteral("Offline"));
    goOffline();
    scheduleOnline(0, 2000);
}

// Gives a row's minimum and maximum as raw integers scaled by the unit, clamped to 16 bits. For
// example, min -10 and max 50 at scale 10 give -100 to 500. A negative low end caps the top at
// 32767; otherwise it is 65535. A range wholly below -32768 returns false.
bool ScenarioPlayer::rowRange(int row, int* lo, int* hi, int* scale) const
{
    const QString* r = m_engine->Tables().allRow(m_engine->Tables().allParamsN(), row);
    *scale = qMax(1, UnitToScale(r[PCOL_UNIT]));
    double a = std::round(crt::atof(r[PCOL_MIN]) * *scale);
    double b = std::round(crt::atof(r[PCOL_MAX]) * *scale);
    if (a > b)
        std::swap(a, b);
    a = qMax(a, -32768.0);
    b = qMin(b, a < 0 ? 32767.0 : 65535.0);
    if (a > b)
        return false;
    *lo = int(a);
    *hi = int(b);
    return true;
}

// Up to 20 draws for a value not yet written to the register, compared as 16 bits so -1 matches a
// recorded 65535; after 20 misses there is no value.
std::optional<int> ScenarioPlayer::freshValue(int registerNumber, int lo, int hi)
{
    QSet<int>& used = m_writtenValues[registerNumber];
    for (int i = 0; i < 20; ++i) {
        const int v = m_random.between(lo, hi);
        if (!used.contains(v & 0xFFFF))
            return v;
    }
    return std::nullopt;
}

void ScenarioPlayer::writeParameter()
{
    if (m_writableRows.empty())
        return;
    const int row = m_random.pick(m_writableRows);
    const int reg = CodeToRegister(ParamCell(m_engine->Tables().allParamsN(), row, PCOL_CODE));
    int lo = 0;
    int hi = 0;
    int scale = 1;
    if (!rowRange(row, &lo, &hi, &scale))
        return;
    const std::optional<int> value = freshValue(reg, lo, hi);
    if (!value)
        return;
    // As the edit dialog posts it: the raw value, negative ones as 16 bits.
    const int raw = *value < 0 ? *value + 0x10000 : *value;
    m_writtenValues[reg].insert(raw);
    m_trace.Add("user", QStringLiteral("write %1 (register %2) = %3").arg(ParamCell(m_engine->Tables().allParamsN(), row, PCOL_CODE)).arg(reg).arg(raw));
    m_oracles->PostedWriteParam(reg, raw);
    EngineRequest r;
    r.nCode = REQ_WRITE_PARAM;
    r.nRegister = reg;
    r.nValue = raw;
    // The oracles are told of the write and of the request before the engine posts it with the
    // row's scale.
    m_oracles->Post(r, [&] { m_engine->PostWriteParam(reg, scale, raw); });
}

void ScenarioPlayer::controlWord()
{
    // Draws 0–5: five means a coast stop, and 0–4 index the five control commands.
    const int choice = m_random.between(0, 5);
    if (choice == 5) {
        m_trace.Add("user", QStringLiteral("coast stop"));
        EngineRequest r;
        r.nCode = REQ_WRITE_REGISTER;
        r.nRegister = m_profile.registers.nControlWord;
        r.nValue = CW_COAST;
        // The coast stop is posted as a quiet register write of the coast word to the control-word
        // register.
        r.bQuiet = 1;
        m_oracles->Post(r, [this] { m_engine->PostCoastStop(); });
        return;
    }
    const ControlCommand commands[] = {CMD_FORWARD, CMD_REVERSE, CMD_STOP, CMD_FAULT_RESET, CMD_SAVE_PARAMS};
    const ControlCommand c = commands[choice];
    m_trace.Add("user", QStringLiteral("control command %1").arg(int(c)));
    postControlWord(c);
}

void ScenarioPlayer::jog()
{
    m_trace.Add("user", QStringLiteral("jog pressed"));
    postControlWord(CMD_JOG);
    // The release is scheduled 0.2–3 s later regardless of the run's end, so a held jog is
    // released even while the run waits for postings.
    m_time.scheduleIn(m_random.between(200, 3000) * MS, [this] {
        m_trace.Add("user", QStringLiteral("jog released"));
        postControlWord(CMD_STOP);
    });
}

void ScenarioPlayer::postControlWord(ControlCommand command)
{
    EngineRequest r;
    r.nCode = REQ_CONTROL_WORD;
    r.nCommand = command;
    m_oracles->Post(r, [this, command] { m_engine->PostControlWord(command); });
}

// Draws one of four scope actions: change channels, start, stop after the cycle, or end.
void ScenarioPlayer::monitor()
{
    switch (m_random.between(0, 3)) {
    case 0: {
        QStringList set;
        // Sets between one and all channels. Channels are drawn with repeats, so a channel set
        // twice keeps its last row.
        for (int i = m_random.between(1, CKorvexView::MONITOR_CHANNELS); i > 0; --i) {
            const int channel = m_random.between(0, CKorvexView::MONITOR_CHANNELS - 1);
            const int row = m_random.pick(m_monitorRows);
            const int reg = CodeToRegister(ParamCell(m_engine->Tables().allParamsN(), row, PCOL_CODE));
            m_engine->SetMonitorChannel(channel, row, reg);
            set << QStringLiteral("%1: row %2 (register %3)").arg(channel).arg(row).arg(reg);
        }
        m_trace.Add("user", QStringLiteral("scope channels %1").arg(set.join(QStringLiteral(", "))));
        break;
    }
    case 1:
        m_trace.Add("user", QStringLiteral("scope started"));
        m_engine->StartMonitor();
        break;
    case 2:
        m_trace.Add("user", QStringLiteral("scope stops after the cycle"));
        m_engine->StopMonitorAfterCycle();
        break;
    default:
        m_trace.Add("user", QStringLiteral("scope ended"));
        m_engine->EndMonitor();
        break;
    }
}

// Builds a full download image from the values read, with the identification slot not copied.
void ScenarioPlayer::download()
{
    // The values read, one of each block changed: every block's frame is
    // one no earlier posting has written.
    const ParameterTables& t = m_engine->Tables();
    QList<QString> raw(ALL_TABLE_ROWS);
    for (int k = 0; k < t.allRows() && k < ALL_TABLE_ROWS; ++k)
        if (k != IDENTIFICATION_SLOT)
            raw[k] = t.allRaw()[k];
    for (int b = 0; b < m_engine->WriteBlockCount(); ++b) {
        const RegisterBlock& block = m_engine->WriteBlock(b);
        // One row per write block gets a value no earlier posting wrote. The row's range is tried
        // first, then any 16-bit value; with neither found, the value read stays.
        const int i = m_random.between(0, block.nCount - 1);
        int lo = 0;
        int hi = 0;
        int scale = 1;
        std::optional<int> v;
        if (rowRange(block.nSeq + i, &lo, &hi, &scale))
            v = freshValue(block.nRegister + i, lo, hi);
        if (!v)
            v = freshValue(block.nRegister + i, 0, 0xFFFF);
        if (v)
            raw[block.nSeq + i] = QString::number(*v);
        // Every row of the block is recorded as written, so later writes and downloads choose
        // values that differ from this frame's.
        for (int j = 0; j < block.nCount; ++j)
            m_writtenValues[block.nRegister + j].insert(crt::atoi(raw[block.nSeq + j]) & 0xFFFF);
    }
    MainFrameState& f = m_host->Frame();
    // The image is given to the main frame, from which the engine's download takes it, and then to
    // the oracles before the request is posted.
    for (int k = 0; k < ALL_TABLE_ROWS; ++k)
        f.m_strDownloadRaw[k] = raw[k];
    m_trace.Add("user", QStringLiteral("download of %1 blocks").arg(m_engine->WriteBlockCount()));
    m_oracles->PostedDownload(raw);
    EngineRequest r;
    r.nCode = REQ_DOWNLOAD;
    m_oracles->Post(r, [this] { m_engine->PostDownload(); });
}

// Nothing is scheduled when no register may change unprompted.
void ScenarioPlayer::scheduleDriveChange(qint64 untilUs)
{
    if (m_liveRegisters.empty())
        return;
    m_time.scheduleIn(m_random.between(100, 1500) * MS, [this, untilUs] {
        // Every 0.1–1.5 s one live register gets a new distinct value; the drive's change handler
        // passes it on to the oracles.
        m_drive.SetRegister(m_random.pick(m_liveRegisters), freshDriveValue());
        if (m_time.NowUs() < untilUs)
            scheduleDriveChange(untilUs);
    });
}
