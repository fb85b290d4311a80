// Lumsar_610: the full edition.
#include <QApplication>

#include "Korvex.h"
#include "QtUserInteraction.h"
#include "ViewPages.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtUserInteraction ui;
    // The Qt interaction is installed before the application starts up.
    UserInteraction::install(&ui);
    CKorvexApp app;
    RegisterViewPages(app);
    // Start-up failure exits with 1 before the event loop.
    if (!app.InitInstance())
        return 1;
    return application.exec();
}
