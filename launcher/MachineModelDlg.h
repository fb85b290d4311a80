#pragma once
// The drive models of the chosen product series with frame size and
// ratings. OK takes the selected row: its code is shown in the selection
// dialog and its index becomes the chosen drive model.
#include <QDialog>

class QPushButton;
class QTableWidget;

class CMachineModelDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CMachineModelDlg(QWidget* parent = nullptr);

    QTableWidget* m_list = nullptr;  // 1006

    void OnOK();

private:
    void OnInitDialog();

    QPushButton* m_btnOK = nullptr;      // 1017
    QPushButton* m_btnCancel = nullptr;  // 1018
};
