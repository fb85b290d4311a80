/*
 * Builds the about dialog from the first four about texts of the text table: the title, version,
 * second line and button caption. The picture spans both columns at the top, and the button sits
 * beside the second line.
 */
#include "shell/AboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "engine/UiTextTable.h"

CAboutDlg::CAboutDlg(const UiTextTable& texts, const QString& picture, QWidget* parent)
    : QDialog(parent)
    , m_btnAboutUs(new QPushButton(this))
    , m_version(new QLabel(this))
    , m_secondLine(new QLabel(this))
{
    // Indices 0 to 3 are read, so the table's about texts must hold at least four entries.
    setWindowTitle(texts.m_strAboutText[0]);
    m_strVersion = texts.m_strAboutText[1];
    m_strSecondLine = texts.m_strAboutText[2];
    m_btnAboutUs->setText(texts.m_strAboutText[3]);
    m_version->setText(m_strVersion);
    m_version->setObjectName(QStringLiteral("version"));
    m_secondLine->setText(m_strSecondLine);
    m_btnAboutUs->setDefault(true);
    auto* banner = new QLabel(this);
    const QPixmap pixmap(picture);
    // A picture that is missing or cannot be read leaves the banner label empty, and the dialog is
    // still built.
    if (!pixmap.isNull())
        banner->setPixmap(pixmap);
    auto* grid = new QGridLayout(this);
    grid->addWidget(banner, 0, 0, 1, 2);
    grid->addWidget(m_version, 1, 0);
    grid->addWidget(m_secondLine, 2, 0);
    grid->addWidget(m_btnAboutUs, 2, 1);
    // The button accepts the dialog; being the default button, it also takes Enter.
    connect(m_btnAboutUs, &QPushButton::clicked, this, &QDialog::accept);
}
