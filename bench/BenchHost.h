/*
 * Serves the engine its settings, frame state and text table from public members a harness can set
 * directly; every call that would touch a window, list or dialog does nothing, and no list is ever
 * reported open.
 */
#pragma once
// The engine's host for benchmarks: V2.09 in English, no pages, timers that
// never run.
#include "engine/EngineHost.h"
#include "engine/UiTextTable.h"
#include "full/FullUiTexts.h"

class BenchHost : public EngineHost
{
public:
    BenchHost()
    {
        app.m_strUserVersion = QStringLiteral("V2.09");
        app.m_strLanguage = QStringLiteral("English");
        // The language must be set first, because the texts are loaded for whatever m_strLanguage
        // holds at this call.
        texts.LoadUiTexts(FullUiTexts(), app.m_strLanguage);
    }
    AppSettings& App() override { return app; }
    MainFrameState& Frame() override { return frame; }
    const UiTextTable& Texts() const override { return texts; }
    void SetFrameTimer(int, int) override {}
    void KillFrameTimer(int) override {}
    bool IsListOpen(int) const override { return false; }
    void FillList(int) override {}
    void ShowFaultResetResult() override {}
    void RunPasswordDialog() override {}

    AppSettings app;
    MainFrameState frame;
    UiTextTable texts;
};
