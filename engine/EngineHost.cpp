/*
 * Records the most recently constructed host for Instance(); only that host's destruction clears
 * it.
 */
#include "engine/EngineHost.h"

namespace {
EngineHost* g_host = nullptr;
}

EngineHost::EngineHost()
{
    g_host = this;
}

EngineHost::~EngineHost()
{
    if (g_host == this)
        g_host = nullptr;
}

EngineHost* EngineHost::Instance()
{
    return g_host;
}
