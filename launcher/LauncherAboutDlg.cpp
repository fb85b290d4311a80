/*
 * Builds a fixed-size about box with the program icon, two text lines and a default OK button that
 * accepts the dialog. The constructor lays out the controls, then OnInitDialog fills them from the
 * application's about-text table in the order caption, version line, second line, button text;
 * when the selection dialog's language is English, that table is first replaced by four English
 * strings.
 */
#include "launcher/LauncherAboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "platform/DialogUnits.h"
#include "launcher/EditionSelectDlg.h"
#include "launcher/LauncherApp.h"
#include "launcher/LauncherResource.h"

CLauncherAboutDlg::CLauncherAboutDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const DialogUnits du(this);
    setFixedSize(du.size(379, 56));

    auto* icon = new QLabel(this);
    icon->setGeometry(du.rect(11, 14, 21, 20));
    icon->setPixmap(LoadLauncherIcon(IDR_MAINFRAME).pixmap(32, 32));
    icon->setAlignment(Qt::AlignCenter);

    m_version = new QLabel(this);
    m_version->setObjectName(QStringLiteral("version"));
    m_version->setGeometry(du.rect(40, 10, 260, 10));
    m_second = new QLabel(this);
    m_second->setObjectName(QStringLiteral("second"));
    m_second->setGeometry(du.rect(40, 28, 260, 10));

    m_btnOK = new QPushButton(this);
    m_btnOK->setObjectName(QStringLiteral("ok"));
    m_btnOK->setDefault(true);
    // The button is as tall as the style wants, or 14 vertical units if that is taller, so its
    // text is not clipped.
    m_btnOK->setGeometry(du.px(322), du.py(7), du.px(50), qMax(m_btnOK->sizeHint().height(), du.py(14)));
    connect(m_btnOK, &QPushButton::clicked, this, &QDialog::accept);

    // This must come last: OnInitDialog writes to m_version, m_second and m_btnOK, so they have to
    // exist first.
    OnInitDialog();
}

void CLauncherAboutDlg::OnInitDialog()
{
    // LauncherApp() is nullptr when there is no application object, and app is used without a
    // check, so a CLauncherApp must be alive.
    CLauncherApp* app = LauncherApp();
    const CEditionSelectDlg* main = app->m_pMainDlg;
    // With no running selection dialog, or another language, the table keeps whatever it already
    // holds.
    if (main && main->m_strLanguage == QLatin1String("English")) {
        app->m_strAboutText = {
            QStringLiteral("About Soft"),
            QStringLiteral("Version:Soft-V2.3"),
            QStringLiteral("KorvexLast: edition launcher for the LQ610 and LQ600 drive series"),
            QStringLiteral("OK"),
        };
    }
    const QStringList& text = app->m_strAboutText;
    // With fewer than four texts the controls stay blank and the title stays unset.
    if (text.size() < 4)
        return;
    setWindowTitle(text[0]);
    m_version->setText(text[1]);
    m_second->setText(text[2]);
    m_btnOK->setText(text[3]);
}
