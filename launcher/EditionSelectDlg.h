#pragma once
// The launcher's selection dialog: language, product series, user version
// and drive model. OK records the choices in choose.ini in the current
// directory and starts the edition of the chosen series.
#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CEditionSelectDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CEditionSelectDlg(QWidget* parent = nullptr);
    ~CEditionSelectDlg() override;

    // Exchanged with the controls by UpdateData.
    QString m_strLanguage = QStringLiteral("English");
    QString m_strProduct = QStringLiteral("610 Series");
    QString m_strUserVersion = QStringLiteral("V2.08");
    QString m_strLabel[4];
    QString m_strMachineModel = QStringLiteral("LQ610-AB004");

    // true: the controls into the members; false: the members into the controls.
    bool UpdateData(bool bSaveAndValidate = true);

    // The choice file, relative to the current directory, and the editions.
    static QString ChoiceFileName();
    static QString FullEditionProgram();
    static QString CompactEditionProgram();

    void OnSelChangeLanguage();
    void OnSelChangeProduct();
    void OnSelChangeUserVersion();
    void OnMachineModel();
    void OnOK();
    void OnSysCommand(unsigned nID);

protected:
    void DoDataExchange(bool bSaveAndValidate);
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void OnInitDialog();
    void FillTextTable();
    void ApplyTexts();
    void FillLanguageAndProductLists();
    bool WriteChoices(const QString& machineModel);

    QLabel* m_banner = nullptr;
    QLabel* m_labels[4] = {};
    QComboBox* m_cbLanguage = nullptr;     // 1001
    QComboBox* m_cbProduct = nullptr;      // 1000
    QComboBox* m_cbUserVersion = nullptr;  // 1002
    QLineEdit* m_edMachineModel = nullptr; // 1003
    QPushButton* m_btnMachineModel = nullptr;  // 1004
    QPushButton* m_btnOK = nullptr;        // 1012
    QPushButton* m_btnCancel = nullptr;    // 1013
};
