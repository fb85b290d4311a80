#pragma once
// The about box of the full edition.
#include <QDialog>

class QLabel;
class QPushButton;
class UiTextTable;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(const UiTextTable& texts, QWidget* parent = nullptr);

    QPushButton* m_btnAboutUs;
    QString m_strSecondLine;
    QString m_strVersion;

private:
    QLabel* m_version;
    QLabel* m_secondLine;
};
