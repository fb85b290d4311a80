#pragma once
// The about box of an edition: its picture, version and maker line.
#include <QDialog>

class QLabel;
class QPushButton;
class UiTextTable;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    CAboutDlg(const UiTextTable& texts, const QString& picture, QWidget* parent = nullptr);

    QPushButton* m_btnAboutUs;
    QString m_strSecondLine;
    QString m_strVersion;

private:
    QLabel* m_version;
    QLabel* m_secondLine;
};
