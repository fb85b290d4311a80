/*
 * Builds the edition's engine on a virtual line and serves as its shell, with the app settings,
 * main-frame state and UI texts it reads. Frame timers run as alarms in virtual time: each id
 * keeps one alarm, rearmed every period, and a keep-alive timer advances the engine's
 * received-byte counter until its frame flag says the prompt closed or the download ended.
 */
#include "tests/scenario/ScenarioHost.h"

#include "engine/KorvexView.h"
#include "tests/support/VirtualLine.h"
#include "tests/support/VirtualTime.h"

std::unique_ptr<CKorvexView> NewVirtualEngine(VirtualTime& time, ScenarioHost& host, const EditionProfile& profile,
                                              const QString& strPortPath, VirtualLine** ppLine)
{
    auto line = std::make_unique<VirtualLine>(time, strPortPath);
    *ppLine = line.get();
    LinkPlatform platform;
    platform.time = &time;
    platform.line = std::move(line);
    auto engine = std::make_unique<CKorvexView>(&host, profile, nullptr, std::move(platform));
    engine->OnInitialUpdate();
    engine->OnCreate();
    return engine;
}

ScenarioHost::ScenarioHost(VirtualTime& time, const EditionProfile& profile, const QString& userVersion)
    : m_time(time)
{
    m_app.m_strLanguage = profile.Language(QStringLiteral("English"));
    m_app.m_strUserVersion = userVersion;
    m_texts.LoadUiTexts(profile.uiTexts(), m_app.m_strLanguage);
}

void ScenarioHost::SetFrameTimer(int nId, int nMilliseconds)
{
    FrameTimer& timer = m_timers[nId];
    if (!timer.alarm) {
        timer.alarm = m_time.NewAlarm();
        // Each id gets its alarm and connection once; later calls only rearm it, counting the new
        // period from now.
        QObject::connect(timer.alarm.get(), &LinkAlarm::Rang, [this, nId] { onTimer(nId); });
    }
    // A period of zero or less becomes 1 ms.
    timer.periodMs = qMax(1, nMilliseconds);
    timer.alarm->SetAt(m_time.NowMs() + timer.periodMs);
}

void ScenarioHost::KillFrameTimer(int nId)
{
    const auto it = m_timers.find(nId);
    // The entry stays, so a later SetFrameTimer reuses its alarm.
    if (it != m_timers.end())
        it->second.alarm->Stop();
}

void ScenarioHost::onTimer(int nId)
{
    FrameTimer& timer = m_timers.at(nId);
    // Rearmed first, so a Stop below overrides this and ends the timer.
    timer.alarm->SetAt(m_time.NowMs() + timer.periodMs);
    CKorvexView* engine = m_app.m_pKorvexView;
    if (nId == TIMER_PROMPT_KEEPALIVE) {
        if (m_frame.m_bPromptClosed == 1)
            timer.alarm->Stop();
        else if (engine)
            engine->AdvanceRxByteCount();
    } else if (nId == TIMER_DOWNLOAD_KEEPALIVE) {
        if (m_frame.m_bDownloading == 0)
            timer.alarm->Stop();
        else if (engine)
            engine->AdvanceRxByteCount();
    }
}
