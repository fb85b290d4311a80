#pragma once
// Plays one scenario in virtual time: the engine of an edition on a
// VirtualLine to a VirtualDrive, the line's faults, a user who goes online
// and offline, changes the monitor's channels, writes parameters, gives
// control words and jogs, and downloads, and the main frame's link
// supervision once a second while online; the oracles are checked after
// every event. A failure ends the scenario with a report: the failure, the
// set-up, and the last events.
#include <QHash>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "engine/EditionProfile.h"
#include "engine/KorvexView.h"
#include "tests/scenario/LineLog.h"
#include "tests/scenario/ScenarioRandom.h"
#include "tests/scenario/ScenarioSetup.h"
#include "tests/scenario/ScenarioTrace.h"
#include "tests/scenario/VirtualDrive.h"
#include "tests/support/ScriptedUserInteraction.h"
#include "tests/support/VirtualTime.h"

class ScenarioHost;
class ScenarioOracles;
class ScenarioWire;
class VirtualLine;

struct ScenarioOutcome
{
    QString failure;  // empty: every oracle held
    QString report;   // the failure, the set-up and the last events (every event kept, when asked)
    // How far the scenario got.
    int sends = 0;
    int pollCycles = 0;
    int carriedOut = 0;
    int linkLosses = 0;
    // The posted writes, and how many of them went on the line twice, and
    // three times or more.
    int writesPosted = 0;
    int writesSentTwice = 0;
    int writesSentThrice = 0;
    int stretchesJudged = 0;  // slow stretches the resend rate was judged on
    QString Summary() const;
};

class ScenarioPlayer
{
public:
    // The scenario of the random choices after its edition; seed names it
    // in the report (0: a fuzzer's input). maxDurationS bounds its virtual
    // time.
    ScenarioPlayer(ScenarioRandom& random, ScenarioEdition edition, quint64 seed, int maxDurationS);
    ~ScenarioPlayer();
    ScenarioPlayer(const ScenarioPlayer&) = delete;
    ScenarioPlayer& operator=(const ScenarioPlayer&) = delete;

    const ScenarioSetup& Setup() const { return m_setup; }
    // With bReportAlways the report comes also when every oracle held, with
    // every event kept.
    ScenarioOutcome Play(bool bReportAlways = false);

private:
    bool setUp();
    void fillDrive();
    void afterEvent();
    // The run's end (endUs) is put off while a posting is still open.
    void waitForPostings(qint64 endUs);
    void fail(const QString& failure);

    // The main frame and the user.
    void goOnline();
    void scheduleOnline(int fromMs, int toMs);
    void supervise();
    void linkLost(const QString& verdict);
    void onDriveRefused();
    // As the main frame goes offline: the link ended, the port closed.
    void goOffline();
    void onCarriedOut(const EngineRequest& request);
    void scheduleUserOp(qint64 untilUs);
    void userOp();
    void offlineThenOnline();
    void writeParameter();
    void controlWord();
    void jog();
    // The user's command, posted as the oracles follow it.
    void postControlWord(ControlCommand command);
    void monitor();
    void download();
    void scheduleDriveChange(qint64 untilUs);

    // A value for the register from lo to hi that no frame has written to
    // it yet.
    std::optional<int> freshValue(int registerNumber, int lo, int hi);
    // The row's range in raw units, and its scale.
    bool rowRange(int row, int* lo, int* hi, int* scale) const;
    quint16 freshDriveValue();

    ScenarioRandom& m_random;
    ScenarioRandom m_later;  // the choices of the setup's later kinds
    ScenarioRandom m_newer;  // ... and of its newer kinds
    ScenarioRandom m_newest; // ... and of its newest kinds
    ScenarioSetup m_setup;
    VirtualTime m_time;
    ScenarioTrace m_trace;
    LineLog m_log;
    ScriptedUserInteraction m_ui;
    VirtualDrive m_drive;
    EditionProfile m_profile;
    std::unique_ptr<ScenarioHost> m_host;
    VirtualLine* m_line = nullptr;  // the engine's serial control owns it
    std::unique_ptr<CKorvexView> m_engine;
    std::unique_ptr<ScenarioWire> m_wire;
    std::unique_ptr<ScenarioOracles> m_oracles;

    QString m_failure;
    qint64 m_failureFromUs = -1;  // the report's events from then on (-1: the last ones)
    bool m_bWanted = false;      // the user asked for the link and has not seen it end
    qint64 m_onlineAtUs = 0;
    VirtualTime::EventId m_tick = 0;
    VirtualTime::EventId m_onlineRetry = 0;
    std::vector<int> m_writableRows;     // rows a parameter write may go to
    std::vector<int> m_liveRegisters;    // registers the drive changes itself
    std::vector<int> m_monitorRows;
    QHash<int, QSet<int>> m_writtenValues;  // by register: values some frame has written
    QSet<quint16> m_driveValues;            // values the drive chose itself
    ScenarioOutcome m_outcome;
};
