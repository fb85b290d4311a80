/*
 * Free functions that reach the host through EngineHost::Instance instead of a ViewContext; each
 * gives nullptr, false or an empty text table when no host instance exists.
 */
#include "views/ViewContext.h"

namespace views {

AppSettings* App()
{
    EngineHost* host = EngineHost::Instance();
    return host ? &host->App() : nullptr;
}

MainFrameState* Frame()
{
    EngineHost* host = EngineHost::Instance();
    return host ? &host->Frame() : nullptr;
}

const UiTextTable& Texts()
{
    // A static empty table, so the returned reference stays valid without a host.
    static const UiTextTable none;
    EngineHost* host = EngineHost::Instance();
    return host ? host->Texts() : none;
}

CKorvexView* Engine()
{
    AppSettings* app = App();
    return app ? app->m_pKorvexView : nullptr;
}

bool IsOnline()
{
    MainFrameState* frame = Frame();
    // Only a value of exactly 1 counts; any other nonzero value reads as offline.
    return frame && frame->m_bOnline == 1;
}

bool IsHighSpeed()
{
    MainFrameState* frame = Frame();
    return frame && frame->m_bHighSpeed == 1;
}

} // namespace views
