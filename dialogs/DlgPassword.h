#pragma once
// Asks for the drive's user code, once per connect, when the drive has one
// set. The entry is compared with the code the drive reports.
#include <QDialog>
#include <QString>

class CKorvexView;
class EngineHost;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgPassword : public QDialog
{
    Q_OBJECT
public:
    // The code the engine's drive reports; texts and the asked flag of the host.
    CDlgPassword(EngineHost& host, const CKorvexView& engine, QWidget* parent = nullptr);

    bool OnInitDialog();
    void OnBtnOk();

    QString m_strPassword;
    QString m_strPrompt;

    QLineEdit* m_editPassword;  // 1032
    QLabel* m_lblPrompt;        // 1241
    QPushButton* m_btnOk;       // 1033

private:
    EngineHost& m_host;
    const CKorvexView& m_engine;
};
