#pragma once
// The test dialog: writes one value into any register of the drive.
#include <QDialog>
#include <QString>

class CKorvexView;
class EngineHost;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgTest : public QDialog
{
    Q_OBJECT
public:
    static constexpr int REGISTER_MIN = 1;  // wire address 0 ...
    static constexpr int REGISTER_MAX = 65536;  // ... to 0xFFFF
    static constexpr int VALUE_MIN = -32768;
    static constexpr int VALUE_MAX = 65535;

    // Writes through the engine while the host's main frame is online.
    CDlgTest(EngineHost& host, CKorvexView& engine, QWidget* parent = nullptr);

    bool OnInitDialog();
    void OnBtnOk();
    void OnBtnCancel();
    // The entries into m_nRegister and m_nValue; false (after a message)
    // when one is not a whole number in its range.
    bool UpdateData();

    int m_nRegister = 0;
    int m_nValue = 0;
    QString m_strRegisterLabel;
    QString m_strValueLabel;

    QLineEdit* m_editRegister;  // 1026
    QLineEdit* m_editValue;     // 1027
    QLabel* m_lblRegister;      // 1242
    QLabel* m_lblValue;         // 1243
    QPushButton* m_btnOk;       // 1024
    QPushButton* m_btnCancel;   // 1029

private:
    EngineHost& m_host;
    CKorvexView& m_engine;
};
