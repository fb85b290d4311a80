/*
 * A launcher dialog in which the user picks a language, a product series, a user version and a
 * drive model. It saves these to choose.ini and starts the matching edition program. The
 * constructor lays out the controls in dialog units and then calls OnInitDialog, which shows the
 * splash, registers the dialog with the launcher application and fills the texts and lists from
 * it. Values pass between the controls and the m_str members only through UpdateData: true reads
 * the controls and false writes them back. Handlers therefore read, change members or lists, then
 * write. OnOK checks the model, saves the choices, starts the program and only then accepts.
 */
#include "launcher/EditionSelectDlg.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/Crt.h"
#include "platform/DialogUnits.h"
#include "launcher/LauncherAboutDlg.h"
#include "launcher/LauncherApp.h"
#include "launcher/LauncherModelTable.h"
#include "launcher/LauncherResource.h"
#include "launcher/MachineModelDlg.h"
#include "platform/Profile.h"
#include "platform/ProgramStarter.h"
#include "launcher/SplashDlg.h"
#include "platform/UserInteraction.h"

namespace {

// The section of choose.ini that holds the four saved choices.
const QString kSection = QStringLiteral("choose version");

// The user versions of each series, newest first. "V2.05" stands for drives
// that take the V2.04 catalogue.
const QStringList kVersions610 = {
    QStringLiteral("V2.09"), QStringLiteral("V2.08"), QStringLiteral("V2.07"),
    QStringLiteral("V2.06"), QStringLiteral("V2.05"), QStringLiteral("V2.04"),
    QStringLiteral("V2.03"), QStringLiteral("V2.00"), QStringLiteral("V1.07"),
};
// Used when the product text starts with "600".
const QStringList kVersions600 = {
    QStringLiteral("V2.04"), QStringLiteral("V2.03"), QStringLiteral("V2.02"),
};

// Selects the first item that begins with text (without regard to case);
// the selection stays as it was when there is none.
void selectString(QComboBox* box, const QString& text)
{
    // Matching is by prefix, so a saved "610" selects the item "610 Series".
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

QString selectedText(const QComboBox* box)
{
    // An index of -1, as right after clear(), gives a null string.
    return box->currentIndex() >= 0 ? box->currentText() : QString();
}

} // namespace

CEditionSelectDlg::CEditionSelectDlg(QWidget* parent)
    : QDialog(parent)
{
    // Only a title bar, a system menu and a close button; there are no minimize or maximize hints.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const DialogUnits du(this);
    setFixedSize(du.size(321, 358));

    m_banner = new QLabel(this);
    m_banner->setGeometry(du.rect(2, 1, 316, 190));
    m_banner->setPixmap(LoadLauncherBitmap(IDB_BANNER));
    // Stretched to the label's rectangle whatever the bitmap's own size.
    m_banner->setScaledContents(true);

    auto makeCombo = [&](const char* name, int x, int y, int width) {
        auto* box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        // The height never drops below the combo's natural height, so a small template height
        // cannot clip it.
        box->setGeometry(du.px(x), du.py(y), du.px(width),
                         qMax(box->sizeHint().height(), du.py(13)));
        return box;
    };
    m_cbLanguage = makeCombo("language", 112, 210, 156);
    m_cbProduct = makeCombo("product", 112, 242, 156);
    m_cbUserVersion = makeCombo("userVersion", 112, 273, 156);
    // The template's user versions; a change of series replaces them.
    m_cbUserVersion->addItems(kVersions610);

    m_edMachineModel = new QLineEdit(this);
    m_edMachineModel->setObjectName(QStringLiteral("machineModel"));
    // The model is chosen through the "..." button, not typed.
    m_edMachineModel->setReadOnly(true);
    const int editHeight = qMax(m_edMachineModel->sizeHint().height(), du.py(14));
    m_edMachineModel->setGeometry(du.px(112), du.py(305), du.px(133), editHeight);

    m_btnMachineModel = new QPushButton(QStringLiteral("..."), this);
    m_btnMachineModel->setObjectName(QStringLiteral("machineModelButton"));
    // Not auto-default, so Enter still goes to OK.
    m_btnMachineModel->setAutoDefault(false);
    m_btnMachineModel->setGeometry(du.px(251), du.py(305), du.px(17), editHeight);

    // Labels stand right-aligned, level with the control beside them.
    const QWidget* rowControls[4] = {m_cbLanguage, m_cbProduct, m_cbUserVersion, m_edMachineModel};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(this);
        m_labels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        const QRect row = rowControls[i]->geometry();
        // The label copies the row's actual top and height, which may already exceed the template
        // height after the sizeHint adjustment.
        m_labels[i]->setGeometry(du.px(13), row.top(), du.px(94), row.height());
    }

    m_btnOK = new QPushButton(QStringLiteral("OK"), this);
    m_btnOK->setObjectName(QStringLiteral("ok"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    m_btnCancel->setAutoDefault(false);
    const int buttonHeight = qMax(m_btnOK->sizeHint().height(), du.py(18));
    m_btnOK->setGeometry(du.px(81), du.py(333), du.px(54), buttonHeight);
    m_btnCancel->setGeometry(du.px(178), du.py(333), du.px(54), buttonHeight);

    // activated fires only on a user's choice, not on setCurrentIndex from code, so the handlers'
    // own selections do not re-enter them.
    connect(m_cbLanguage, &QComboBox::activated, this, [this] { OnSelChangeLanguage(); });
    connect(m_cbProduct, &QComboBox::activated, this, [this] { OnSelChangeProduct(); });
    connect(m_cbUserVersion, &QComboBox::activated, this, [this] { OnSelChangeUserVersion(); });
    connect(m_btnMachineModel, &QPushButton::clicked, this, [this] { OnMachineModel(); });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    // Cancel closes without saving anything.
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Must run after every control exists, since it fills them.
    OnInitDialog();
}

CEditionSelectDlg::~CEditionSelectDlg()
{
    // The pointer is cleared only while it still names this dialog.
    if (CLauncherApp* app = LauncherApp(); app && app->m_pMainDlg == this)
        app->m_pMainDlg = nullptr;
}

QString CEditionSelectDlg::ChoiceFileName()
{
    // Relative: the file is always the one in the current directory, which
    // the started edition inherits.
    return QStringLiteral("choose.ini");
}

QString CEditionSelectDlg::FullEditionProgram()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Lumsar_610.exe");
#else
    return QStringLiteral("Lumsar_610");
#endif
}

QString CEditionSelectDlg::CompactEditionProgram()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Lumsar_600.exe");
#else
    return QStringLiteral("Lumsar_600");
#endif
}

bool CEditionSelectDlg::UpdateData(bool bSaveAndValidate)
{
    // Always returns true; no validation takes place.
    DoDataExchange(bSaveAndValidate);
    return true;
}

void CEditionSelectDlg::DoDataExchange(bool bSaveAndValidate)
{
    if (bSaveAndValidate) {
        m_strLanguage = selectedText(m_cbLanguage);
        m_strProduct = selectedText(m_cbProduct);
        m_strUserVersion = selectedText(m_cbUserVersion);
        for (int i = 0; i < 4; ++i)
            m_strLabel[i] = m_labels[i]->text();
        m_strMachineModel = m_edMachineModel->text();
    } else {
        // A saved value missing from a list leaves that list's selection unchanged.
        selectString(m_cbLanguage, m_strLanguage);
        selectString(m_cbProduct, m_strProduct);
        selectString(m_cbUserVersion, m_strUserVersion);
        for (int i = 0; i < 4; ++i)
            m_labels[i]->setText(m_strLabel[i]);
        m_edMachineModel->setText(m_strMachineModel);
    }
}

void CEditionSelectDlg::OnInitDialog()
{
    setWindowIcon(LoadLauncherIcon(IDR_MAINFRAME));

    // The splash comes first; the dialog appears once it is gone. User input
    // waits meanwhile; the splash itself keeps painting.
    const int splashMs = CSplashDlg::DisplayTime();
    // A display time of zero or less skips the splash.
    if (splashMs > 0) {
        auto* splash = new CSplashDlg(this);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            QRect frame = splash->frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            splash->move(frame.topLeft());
        }
        splash->show();
        splash->repaint();
        QEventLoop wait;
        QTimer::singleShot(splashMs, &wait, &QEventLoop::quit);
        // The loop quits after splashMs. User input events are held back, while paint events still
        // run.
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        delete splash;
    }

    CLauncherApp* app = LauncherApp();
    Q_ASSERT(app);  // the dialog belongs to the launcher's application object
    app->m_pMainDlg = this;
    // UpdateData(true) has not run yet, so m_strLanguage still has its initial value. Only
    // "English" loads the built-in texts.
    if (m_strLanguage == QLatin1String("English"))
        FillTextTable();
    // The texts go to m_strLabel first; the UpdateData(false) below puts them on the labels.
    ApplyTexts();
    FillLanguageAndProductLists();
    UpdateData(false);
}

void CEditionSelectDlg::FillTextTable()
{
    CLauncherApp* app = LauncherApp();
    // Seven entries, in the order ApplyTexts reads them: title, four labels, OK, Cancel.
    app->m_strSelText = {
        QStringLiteral("Product type selection"), QStringLiteral("Language selection:"),
        QStringLiteral("Product model:"),         QStringLiteral("User version:"),
        QStringLiteral("Machine model:"),         QStringLiteral("OK"),
        QStringLiteral("Cancel"),
    };
    app->m_strLanguageItem = {QStringLiteral("English")};
    // The product items start with the series number, which the handlers compare through left(3).
    app->m_strProductItem = {QStringLiteral("610 Series"), QStringLiteral("600 Series")};
}

void CEditionSelectDlg::ApplyTexts()
{
    const QStringList& text = LauncherApp()->m_strSelText;
    // With fewer than seven entries every text stays as it was.
    if (text.size() < 7)
        return;
    setWindowTitle(text[0]);
    for (int i = 0; i < 4; ++i)
        m_strLabel[i] = text[1 + i];
    m_btnOK->setText(text[5]);
    m_btnCancel->setText(text[6]);
}

void CEditionSelectDlg::FillLanguageAndProductLists()
{
    const CLauncherApp* app = LauncherApp();
    // Clearing drops the selection; the next UpdateData(false) restores it by prefix.
    m_cbLanguage->clear();
    m_cbLanguage->addItems(app->m_strLanguageItem);
    m_cbProduct->clear();
    m_cbProduct->addItems(app->m_strProductItem);
}

void CEditionSelectDlg::OnSelChangeLanguage()
{
    UpdateData(true);
    if (m_strLanguage == QLatin1String("English")) {
        FillTextTable();
        FillLanguageAndProductLists();
        // Refilling cleared the product selection. The series is chosen again by index: 0 for 610
        // and 1 for 600, the order FillTextTable uses.
        if (m_strProduct.left(3) == QLatin1String("610"))
            m_cbProduct->setCurrentIndex(0);
        else if (m_strProduct.left(3) == QLatin1String("600"))
            m_cbProduct->setCurrentIndex(1);
        ApplyTexts();
    }
    UpdateData(false);
}

void CEditionSelectDlg::OnSelChangeProduct()
{
    UpdateData(true);
    CLauncherApp* app = LauncherApp();
    const QString series = m_strProduct.left(3);
    if (series == QLatin1String("610") || series == QLatin1String("600")) {
        // Either series replaces the version list; any other product text keeps the current list.
        app->m_strVersionItem = series == QLatin1String("610") ? kVersions610 : kVersions600;
        m_cbUserVersion->clear();
        m_cbUserVersion->addItems(app->m_strVersionItem);
        // The drive model returns to the series' first model.
        m_strMachineModel = LauncherModelTable::ForProduct(m_strProduct)->cell(0, LauncherModelTable::COL_MODEL);
        app->m_nMachineModel = 0;
    }
    // The newest version, unless the one chosen before is in the new list.
    m_cbUserVersion->setCurrentIndex(0);
    UpdateData(false);
}

void CEditionSelectDlg::OnSelChangeUserVersion()
{
    // Only stores the choice; nothing uses the version until OK.
    UpdateData(true);
}

void CEditionSelectDlg::OnMachineModel()
{
    CMachineModelDlg dlg(this);
    // Runs modally; this handler does not read the dialog's result.
    dlg.exec();
}

void CEditionSelectDlg::OnSysCommand(unsigned nID)
{
    // The low four bits of the command ID are masked off before the comparison.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CLauncherAboutDlg dlg(this);
        dlg.exec();
    }
}

void CEditionSelectDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The about item the window's system menu carries on other desktops.
    const QString about = LoadLauncherString(IDS_ABOUTBOX);
    // With no about text, no menu is shown.
    if (about.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(about, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    menu.exec(event->globalPos());
}

bool CEditionSelectDlg::WriteChoices(const QString& machineModel)
{
    // "V2.05" drives take the V2.04 catalogue.
    const QString userVersion =
        m_strUserVersion == QLatin1String("V2.05") ? QStringLiteral("V2.04") : m_strUserVersion;
    const QString file = ChoiceFileName();
    const QString entries[4][2] = {
        {QStringLiteral("language selection"), m_strLanguage},
        {QStringLiteral("produce model"), m_strProduct},
        {QStringLiteral("user version"), userVersion},
        {QStringLiteral("machine model"), machineModel},
    };
    // Entries are written one at a time. A failure stops at that entry, and those already written
    // stay in the file.
    for (const auto& entry : entries) {
        QString error;
        if (!Profile::WritePrivateProfileString(kSection, entry[0], entry[1], file, &error)) {
            ShowMessageBox(QStringLiteral("The choices could not be saved:\n%1\n\n"
                                          "No edition was started.")
                               .arg(error),
                           QString(), MB_OK | MB_ICONERROR);
            return false;
        }
    }
    return true;
}

void CEditionSelectDlg::OnOK()
{
    CLauncherApp* app = LauncherApp();
    // The text is taken from the same app->m_nMachineModel that the check below tests.
    const QString machineModel = crt::format("%d", app->m_nMachineModel);
    UpdateData(true);

    // Only a row of the chosen series' model list may reach the edition.
    const LauncherModelTable* models = LauncherModelTable::ForProduct(m_strProduct);
    // A null table means the product matches no series. In both cases the dialog stays open so the
    // user can choose again.
    if (!models || !models->contains(app->m_nMachineModel)) {
        ShowMessageBox(QStringLiteral("The machine model does not belong to the chosen product "
                                      "model.\nPlease choose the machine model again."),
                       QString(), MB_OK | MB_ICONWARNING);
        return;
    }

    // The choices are saved before the start, so the new edition can read them from the shared
    // relative file.
    if (!WriteChoices(machineModel))
        return;

    QString program;
    if (m_strProduct.left(3) == QLatin1String("610"))
        program = FullEditionProgram();
    if (m_strProduct.left(3) == QLatin1String("600"))
        program = CompactEditionProgram();
    QString error;
    // On failure the dialog stays open, though choose.ini already holds the new choices.
    if (!ProgramStarter::StartBeside(program, &error)) {
        ShowMessageBox(QStringLiteral("The edition could not be started:\n%1").arg(error), QString(),
                       MB_OK | MB_ICONERROR);
        return;
    }
    // The dialog accepts only after the program has started.
    accept();
}
