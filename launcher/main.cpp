// KorvexLast: chooses series, user version, language and drive model and
// starts the matching edition.
#include <QApplication>
#include <QDialog>

#include "QtUserInteraction.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    UserInteraction::setApplicationName(QStringLiteral("KorvexLast"));
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Product type selection"));
    dialog.resize(480, 540);
    dialog.exec();
    return 0;
}
