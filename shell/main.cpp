// Lumsar_610: the full edition.
#include <QApplication>

#include "Korvex.h"
#include "QtUserInteraction.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    CKorvexApp app;
    if (!app.InitInstance())
        return 1;
    return application.exec();
}
