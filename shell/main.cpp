// Lumsar_610: the full edition.
#include <QApplication>
#include <QMainWindow>

#include "QtUserInteraction.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    UserInteraction::setApplicationName(QStringLiteral("Lumsar_610"));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Lumsar_610"));
    frame.resize(1024, 700);
    frame.show();
    return app.exec();
}
