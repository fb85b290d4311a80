#pragma once
// A stand-in for the shell around the engine: the application settings,
// the main frame's shared state, the UI texts, the keep-alive timers as the
// main frame runs them, and records of the engine's calls. The texts are the
// full edition's; a test of the other edition loads its own.
#include <QList>

#include "engine/EngineHost.h"
#include "full/FullUiTexts.h"
#include "platform/TimerSet.h"
#include "engine/UiTextTable.h"

class FakeHost : public EngineHost
{
public:
    explicit FakeHost(const QString& language = QStringLiteral("English"))
    {
        app.m_strLanguage = language;
        app.m_strUserVersion = QStringLiteral("V2.09");
        texts.LoadUiTexts(FullUiTexts(), language);
        QObject::connect(&timers, &TimerSet::timeout, [this](int id) { onTimer(id); });
    }

    AppSettings& App() override { return app; }
    MainFrameState& Frame() override { return frame; }
    const UiTextTable& Texts() const override { return texts; }

    void SetFrameTimer(int nId, int nMilliseconds) override
    {
        timerStarts.append(nId);
        timers.SetTimer(nId, nMilliseconds);
    }
    void KillFrameTimer(int nId) override { timers.KillTimer(nId); }
    bool IsListOpen(int nGroup) const override { return openGroups.contains(nGroup); }
    void FillList(int nGroup) override { filledGroups.append(nGroup); }
    void ShowFaultResetResult() override { ++faultResetResults; }
    void RunPasswordDialog() override { ++passwordDialogs; }

    // The keep-alive timers of the main frame: they advance the engine's
    // received-byte counter while their condition holds, and stop themselves.
    void onTimer(int id)
    {
        CKorvexView* engine = app.m_pKorvexView;
        if (id == TIMER_PROMPT_KEEPALIVE) {
            if (frame.m_bPromptClosed == 1)
                timers.KillTimer(id);
            else if (engine)
                advance();
        } else if (id == TIMER_DOWNLOAD_KEEPALIVE) {
            if (frame.m_bDownloading == 0)
                timers.KillTimer(id);
            else if (engine)
                advance();
        }
    }
    void advance();  // defined where the engine is known

    AppSettings app;
    MainFrameState frame;
    UiTextTable texts;
    TimerSet timers;
    QList<int> timerStarts;
    QList<int> openGroups;
    QList<int> filledGroups;
    int faultResetResults = 0;
    int passwordDialogs = 0;
};

#include "full/FullProfile.h"
#include "engine/KorvexView.h"

inline void FakeHost::advance()
{
    app.m_pKorvexView->AdvanceRxByteCount();
}
