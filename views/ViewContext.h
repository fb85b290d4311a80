#pragma once
// What the working views read and work with: the host (the application's
// settings, the main frame's shared state, the UI texts and the frame's
// timers), the drive engine and its parameter tables. The view factory
// hands it to every page, and pages hand it to their dialogs; tests build
// it from a stand-in host and an engine of their own.
#include "engine/EngineHost.h"
#include "engine/KorvexView.h"
#include "engine/UiTextTable.h"

class ParameterTables;

struct ViewContext
{
    EngineHost& host;
    CKorvexView& engine;
    ParameterTables& tables;

    AppSettings& App() const { return host.App(); }
    MainFrameState& Frame() const { return host.Frame(); }
    const UiTextTable& Texts() const { return host.Texts(); }
    // The edition the engine serves: its pages, register map and lists.
    const EditionProfile& Profile() const { return engine.Profile(); }
    // Whether the main frame is online, and whether the high-speed set is in use.
    bool IsOnline() const { return host.Frame().m_bOnline == 1; }
    bool IsHighSpeed() const { return host.Frame().m_bHighSpeed == 1; }
};
