/*
 * Asks for the user code and accepts only an entry equal to the raw value the engine's tables hold
 * for the DV_USER_CODE row. A wrong entry shows a warning and leaves the dialog open.
 */
#include "dialogs/DlgPassword.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "engine/CatalogueModel.h"
#include "platform/DialogUnits.h"
#include "engine/EngineHost.h"
#include "engine/KorvexView.h"
#include "engine/UiTextTable.h"
#include "platform/UserInteraction.h"

// The window flags give a title bar without a close button, and OK is the only button.
CDlgPassword::CDlgPassword(EngineHost& host, const CKorvexView& engine, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_host(host)
    , m_engine(engine)
{
    const DialogUnits du(this);
    setFixedSize(du.px(186), du.py(70));
    m_lblPrompt = new QLabel(this);
    m_lblPrompt->setGeometry(du.rect(12, 14, 162, 10));
    m_editPassword = new QLineEdit(this);
    m_editPassword->setObjectName(QStringLiteral("password"));
    m_editPassword->setEchoMode(QLineEdit::Password);
    m_editPassword->setGeometry(du.rect(12, 28, 162, 14));
    m_btnOk = new QPushButton(this);
    m_btnOk->setGeometry(du.rect(68, 50, 50, 14));
    m_btnOk->setDefault(true);
    connect(m_btnOk, &QPushButton::clicked, this, &CDlgPassword::OnBtnOk);
    OnInitDialog();
}

bool CDlgPassword::OnInitDialog()
{
    // The flag is set on showing, before any entry, so the question counts as asked even if no
    // entry ever matches.
    m_host.Frame().m_bPasswordAsked = 1;  // once per connect
    const UiTextTable& t = m_host.Texts();
    setWindowTitle(t.m_strPasswordText[0]);
    m_strPrompt = t.m_strPasswordText[1];
    m_lblPrompt->setText(m_strPrompt);
    m_btnOk->setText(t.m_strPasswordText[2]);
    m_editPassword->setText(m_strPassword);
    return true;
}

void CDlgPassword::OnBtnOk()
{
    m_strPassword = m_editPassword->text();
    const int index = m_engine.IndexOf(DV_USER_CODE);
    // An index below 0, or at ALL_TABLE_ROWS or beyond, is not looked up and counts as a wrong
    // code.
    if (index >= 0 && index < ALL_TABLE_ROWS && m_strPassword == m_engine.Tables().allRaw()[index]) {
        accept();
        return;
    }
    ShowMessageBox(m_host.Texts().m_strMsgWrongPassword, m_host.Texts().m_strCapWarning, MB_OK | MB_ICONWARNING);
}
