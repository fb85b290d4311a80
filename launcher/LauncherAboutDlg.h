#pragma once
// The launcher's about box: icon, version line, a second line and OK.
#include <QDialog>

class QLabel;
class QPushButton;

class CLauncherAboutDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CLauncherAboutDlg(QWidget* parent = nullptr);

private:
    void OnInitDialog();

    QLabel* m_version = nullptr;   // 1019
    QLabel* m_second = nullptr;    // 1020
    QPushButton* m_btnOK = nullptr; // 1021
};
