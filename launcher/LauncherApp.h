#pragma once
// The launcher's application object: runs the selection dialog and holds
// what its dialogs share (the chosen drive-model row and the English texts).
#include <QString>
#include <QStringList>

class CEditionSelectDlg;

class CLauncherApp
{
public:
    // The one application object; it is the current one for its lifetime.
    CLauncherApp();
    ~CLauncherApp();
    CLauncherApp(const CLauncherApp&) = delete;
    CLauncherApp& operator=(const CLauncherApp&) = delete;

    // Runs the selection dialog modally; the launcher ends when it closes,
    // so this returns false.
    bool InitInstance();

    // The running selection dialog, set by its OnInitDialog.
    CEditionSelectDlg* m_pMainDlg = nullptr;
    // Row of the chosen series' drive-model list.
    int m_nMachineModel = 0;

    // Text table, filled by the dialogs: selection dialog (caption, four
    // labels, OK, Cancel), language, product and user-version lists, model
    // list (caption, OK, Cancel, six column headings) and about box.
    QStringList m_strSelText;
    QStringList m_strLanguageItem;
    QStringList m_strProductItem;
    QStringList m_strVersionItem;
    QStringList m_strModelDlgText;
    QStringList m_strAboutText;
};

// The current application object (nullptr when there is none).
CLauncherApp* LauncherApp();
