/*
 * Keeps one global pointer to the current application object; its constructor sets it and only
 * that same object's destructor clears it.
 */
#include "launcher/LauncherApp.h"

#include "launcher/EditionSelectDlg.h"

namespace {
CLauncherApp* g_app = nullptr;
}

CLauncherApp* LauncherApp()
{
    return g_app;
}

CLauncherApp::CLauncherApp()
{
    g_app = this;
}

CLauncherApp::~CLauncherApp()
{
    if (g_app == this)
        g_app = nullptr;
}

bool CLauncherApp::InitInstance()
{
    CEditionSelectDlg dlg;
    dlg.exec();
    return false;
}
