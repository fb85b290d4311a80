// Lumsar_600: the compact edition. Its texts are English whatever language
// the launcher chose, and so are Qt's own (the buttons of message boxes and
// the file dialogs): no translation is installed.
#include <QApplication>
#include <QMainWindow>

#include "platform/QtUserInteraction.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    UserInteraction::setApplicationName(QStringLiteral("Lumsar_600"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Lumsar_600"));
    frame.resize(1024, 700);
    frame.show();
    return app.exec();
}
