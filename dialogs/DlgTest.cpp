/*
 * Writes one value to one register. The constructor lays out two entries and two buttons, and
 * OnInitDialog fills in the texts and the last values. OnBtnOk checks both entries with UpdateData
 * and posts the write through the engine while the host's frame is online.
 */
#include "dialogs/DlgTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/DialogUnits.h"
#include "engine/EngineHost.h"
#include "engine/EngineMessages.h"
#include "engine/KorvexView.h"
#include "engine/UiTextTable.h"
#include "platform/UserInteraction.h"

CDlgTest::CDlgTest(EngineHost& host, CKorvexView& engine, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
    , m_engine(engine)
{
    const DialogUnits du(this);
    setFixedSize(du.px(186), du.py(94));
    m_lblRegister = new QLabel(this);
    m_lblRegister->setGeometry(du.rect(14, 17, 50, 10));
    m_editRegister = new QLineEdit(this);
    m_editRegister->setObjectName(QStringLiteral("register"));
    m_editRegister->setGeometry(du.rect(70, 15, 100, 14));
    m_lblValue = new QLabel(this);
    m_lblValue->setGeometry(du.rect(14, 41, 50, 10));
    m_editValue = new QLineEdit(this);
    m_editValue->setObjectName(QStringLiteral("value"));
    m_editValue->setGeometry(du.rect(70, 39, 100, 14));
    m_btnOk = new QPushButton(this);
    m_btnOk->setGeometry(du.rect(35, 68, 50, 14));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setGeometry(du.rect(100, 68, 50, 14));
    connect(m_btnOk, &QPushButton::clicked, this, &CDlgTest::OnBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDlgTest::OnBtnCancel);
    OnInitDialog();
}

bool CDlgTest::OnInitDialog()
{
    const UiTextTable& t = m_host.Texts();
    setWindowTitle(t.m_strTestText[0]);
    m_strRegisterLabel = t.m_strTestText[1];
    m_strValueLabel = t.m_strTestText[2];
    m_lblRegister->setText(m_strRegisterLabel);
    m_lblValue->setText(m_strValueLabel);
    m_btnOk->setText(t.m_strTestText[3]);
    m_btnCancel->setText(t.m_strTestText[4]);
    // Shows the last accepted values, which are 0 and 0 at first.
    m_editRegister->setText(QString::number(m_nRegister));
    m_editValue->setText(QString::number(m_nValue));
    return true;
}

bool CDlgTest::UpdateData()
{
    const QString language = m_host.App().m_strLanguage;
    const QString caption = m_host.Texts().m_strCapWarning;
    auto take = [&](QLineEdit* edit, int min, int max, int* out) {
        bool ok = false;
        // The text is trimmed and read as 64-bit, so an out-of-range number such as 70000 still
        // parses and gets the range message rather than the integer one.
        const qlonglong v = edit->text().trimmed().toLongLong(&ok);
        if (!ok) {
            ShowMessageBox(EngineMessage(MSG_ENTER_INTEGER, language), caption, MB_OK | MB_ICONWARNING);
        } else if (v < min || v > max) {
            ShowMessageBox(EngineMessage(MSG_ENTER_INTEGER_RANGE, language).arg(min).arg(max), caption,
                           MB_OK | MB_ICONWARNING);
            ok = false;
        }
        if (!ok) {
            // The first bad entry takes focus with its text selected, and the second entry is not
            // checked then.
            edit->setFocus();
            edit->selectAll();
            return false;
        }
        *out = static_cast<int>(v);
        return true;
    };
    int reg = 0;
    int value = 0;
    // The members change only when both entries pass, so a refused value keeps the old pair.
    if (!take(m_editRegister, REGISTER_MIN, REGISTER_MAX, &reg) || !take(m_editValue, VALUE_MIN, VALUE_MAX, &value))
        return false;
    m_nRegister = reg;
    m_nValue = value;
    return true;
}

void CDlgTest::OnBtnOk()
{
    // Only an online flag of exactly 1 posts the write; offline, the warning shows and nothing is
    // written. In both cases the UpdateData check after the branch runs, and the dialog closes
    // once the entries are valid.
    if (m_host.Frame().m_bOnline == 1) {
        if (!UpdateData())
            return;
        m_engine.PostWriteRegister(m_nRegister, m_nValue, 0);
    } else {
        const UiTextTable& t = m_host.Texts();
        ShowMessageBox(t.m_strMsgNotOnline, t.m_strCapWarning, MB_OK | MB_ICONWARNING);
    }
    // The dialog closes when its entries are valid.
    if (UpdateData())
        accept();
}

void CDlgTest::OnBtnCancel()
{
    reject();
}
