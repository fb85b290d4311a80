#pragma once
// The shell around the engine in a scenario: the application settings, the
// main frame's shared state, the edition's UI texts, and the main frame's
// keep-alive timers running as alarms of the scenario's virtual time (they
// advance the engine's received-byte counter while their condition holds,
// and stop themselves, as the main frame's do).
#include <map>
#include <memory>

#include "engine/EditionProfile.h"
#include "engine/EngineHost.h"
#include "engine/UiTextTable.h"

class CKorvexView;
class LinkAlarm;
class VirtualLine;
class VirtualTime;

class ScenarioHost : public EngineHost
{
public:
    ScenarioHost(VirtualTime& time, const EditionProfile& profile, const QString& userVersion);

    AppSettings& App() override { return m_app; }
    MainFrameState& Frame() override { return m_frame; }
    const UiTextTable& Texts() const override { return m_texts; }

    void SetFrameTimer(int nId, int nMilliseconds) override;
    void KillFrameTimer(int nId) override;
    bool IsListOpen(int) const override { return false; }
    void FillList(int) override {}
    void ShowFaultResetResult() override { ++faultResetResults; }
    void RunPasswordDialog() override { ++passwordDialogs; }

    int faultResetResults = 0;
    int passwordDialogs = 0;

private:
    struct FrameTimer
    {
        std::unique_ptr<LinkAlarm> alarm;
        qint64 periodMs = 0;
    };
    void onTimer(int nId);

    VirtualTime& m_time;
    AppSettings m_app;
    MainFrameState m_frame;
    UiTextTable m_texts;
    std::map<int, FrameTimer> m_timers;
};

// The edition's engine for the host, created as the program creates it, on
// a virtual line of that path in the host's time. *ppLine is the line, which
// the engine's serial control owns.
std::unique_ptr<CKorvexView> NewVirtualEngine(VirtualTime& time, ScenarioHost& host, const EditionProfile& profile,
                                              const QString& strPortPath, VirtualLine** ppLine);
