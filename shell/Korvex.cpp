#include "shell/Korvex.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include "shell/AboutDlg.h"
#include "shell/ChildFrm.h"
#include "shell/DocTemplate.h"
#include "shell/FirstPaintReport.h"
#include "shell/MainFrm.h"
#include "shell/MyCtrlTree.h"
#include "shell/PageCode.h"
#include "shell/PageDoc.h"
#include "shell/ScrollViewBlock.h"
#include "platform/TimerSet.h"
#include "platform/UserInteraction.h"
#include "shell/View.h"

namespace {

// Shown for a page whose view the program does not supply.
class CEmptyPageView : public CView
{
public:
    using CView::CView;
};

} // namespace

// The pictures of the full edition, which the compact edition shares but for
// its about picture, are compiled into the shell library.
static void InitShellResources()
{
    Q_INIT_RESOURCE(full);
}

CKorvexApp::CKorvexApp(EditionProfile profile)
    : m_profile(std::move(profile))
    , m_strStartDir(QDir::currentPath())
{
    // Overwritten from choose.ini when the main frame is created.
    m_strUserVersion = m_profile.strDefaultUserVersion;
    m_strLanguage = QStringLiteral("中文");
    InitShellResources();
}

CKorvexApp::~CKorvexApp()
{
    m_mainFrame.reset();
    m_templates.clear();
}

QString CKorvexApp::ChooseIniPath() const
{
    return QDir(m_strStartDir).filePath(QStringLiteral("choose.ini"));
}

QString CKorvexApp::SaveIniPath() const
{
    return QDir(m_strStartDir).filePath(QStringLiteral("Save.ini"));
}

CView* CKorvexApp::MakeView(int pageCode, CPageDoc* document)
{
    if (IsBlockPage(pageCode))
        return new CScrollViewBlock(pageCode - PAGE_BLOCK_BASE, document, *this, m_strLanguage);
    if (m_viewFactory)
        if (CView* view = m_viewFactory(pageCode, document)) {
            RegisterPageView(pageCode, view);
            return view;
        }
    return new CEmptyPageView(document);
}

void CKorvexApp::RegisterPageView(int pageCode, CView* view)
{
    CView** slot = nullptr;
    if (IsGroupPage(pageCode))
        slot = &m_pListView[pageCode];
    else if (pageCode == PAGE_MONITOR)
        slot = &m_pMonitorView;
    else if (pageCode == PAGE_CONTROL)
        slot = &m_pControlView;
    if (!slot)
        return;
    *slot = view;
    // However the page goes, it is no longer reached through its slot.
    QObject::connect(view, &QObject::destroyed, view, [slot, view] {
        if (*slot == view)
            *slot = nullptr;
    });
}

CMultiDocTemplate* CKorvexApp::PageTemplate(int pageCode)
{
    CMultiDocTemplate** slot = nullptr;
    if (IsGroupPage(pageCode))
        slot = &m_pListTemplate[pageCode];
    else if (IsBlockPage(pageCode))
        slot = &m_pBlockTemplate[pageCode - PAGE_BLOCK_BASE];
    else if (pageCode == PAGE_MONITOR)
        slot = &m_pMonitorTemplate;
    else if (pageCode == PAGE_CONTROL)
        slot = &m_pControlTemplate;
    // Pages open in the main frame: none before it exists, and none the
    // edition does not have.
    if (!slot || !m_pMainFrame || !HasPage(m_profile, pageCode))
        return nullptr;
    if (!*slot) {
        m_templates.push_back(std::make_unique<CMultiDocTemplate>(
            [pageCode] { return std::make_unique<CPageDoc>(pageCode); },
            [this, pageCode](CPageDoc* document) { return MakeView(pageCode, document); }, *m_pMainFrame));
        *slot = m_templates.back().get();
    }
    return *slot;
}

bool CKorvexApp::InitInstance()
{
    UserInteraction::setApplicationName(AppTitle());
    // The main frame reads the choices, loads the texts and builds its bars.
    m_mainFrame = std::make_unique<CMainFrame>(*this);
    if (!m_mainFrame->LoadFrame())
        return false;
    // The engine: serial control and catalogue of the chosen user version.
    m_mainFrame->CreateEngine();
    m_mainFrame->show();
    m_mainFrame->m_bAppReady = 1;
    PageTemplate(m_profile.nFirstPage);
    m_pPageTree->OpenPage(m_profile.nFirstPage);
    FirstPaintReport::WatchIfAsked(m_pPageTree->PageFrame(m_profile.nFirstPage));
    return true;
}

void CKorvexApp::OnAppAbout()
{
    CAboutDlg dialog(*this, m_profile.strAboutPicture, m_pMainFrame);
    dialog.exec();
}
