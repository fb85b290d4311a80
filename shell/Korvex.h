#pragma once
// The application object of an edition: its profile, the launcher's choices,
// the UI text table of the edition's language, the pages' document templates and the
// pointers to the main frame, the engine, the open pages and the page
// registry. It is handed to the main frame it creates; nothing finds it
// through a global.
#include <QString>
#include <functional>
#include <memory>

#include "engine/EditionProfile.h"
#include "engine/EngineHost.h"
#include "platform/QtTranslations.h"
#include "engine/UiTextTable.h"

class CChildFrame;
class CMainFrame;
class CMultiDocTemplate;
class CMyCtrlTree;
class CPageDoc;
class CView;
class QDialog;

// The launcher's choices, the engine pointer and the slot target are the
// engine's AppSettings; the texts are the UI text table.
class CKorvexApp : public UiTextTable, public AppSettings
{
public:
    // The page views that the working views supply (group pages, monitor,
    // control panel); block-diagram pages are the shell's own.
    using ViewFactory = std::function<CView*(int pageCode, CPageDoc* document)>;

    // The edition the program is: its versions, pages, register map and
    // texts.
    explicit CKorvexApp(EditionProfile profile);
    ~CKorvexApp();

    // The start-up: main frame, choices and texts, engine, first page.
    bool InitInstance();
    void OnAppAbout();

    const EditionProfile& Profile() const { return m_profile; }

    void SetViewFactory(ViewFactory factory) { m_viewFactory = std::move(factory); }
    // The page's template, made on first use.
    CMultiDocTemplate* PageTemplate(int pageCode);

    // The settings files, in the directory the program started in.
    QString ChooseIniPath() const;
    QString SaveIniPath() const;
    void SetStartDirectory(const QString& directory) { m_strStartDir = directory; }

    // The application's name: the caption of boxes that name none.
    QString AppTitle() const { return m_profile.strAppTitle; }

    CView* m_pListView[19] = {};
    CView* m_pMonitorView = nullptr;
    CView* m_pControlView = nullptr;
    CMainFrame* m_pMainFrame = nullptr;
    QDialog* m_pEditDlg = nullptr;
    CMyCtrlTree* m_pPageTree = nullptr;
    CMultiDocTemplate* m_pListTemplate[19] = {};
    CMultiDocTemplate* m_pBlockTemplate[19] = {};
    CMultiDocTemplate* m_pMonitorTemplate = nullptr;
    CMultiDocTemplate* m_pControlTemplate = nullptr;
    // Qt's own texts in the chosen language (loaded with the UI texts).
    QtTranslations m_qtTranslations;
private:
    CView* MakeView(int pageCode, CPageDoc* document);
    // The page's view in m_pListView, m_pMonitorView or m_pControlView while
    // it exists.
    void RegisterPageView(int pageCode, CView* view);

    const EditionProfile m_profile;
    ViewFactory m_viewFactory;
    QString m_strStartDir;
    std::vector<std::unique_ptr<CMultiDocTemplate>> m_templates;
    std::unique_ptr<CMainFrame> m_mainFrame;
};
