// Lumsar_610: the full edition.
#include <QApplication>

#include "shell/Korvex.h"
#include "platform/QtUserInteraction.h"
#include "views/ViewPages.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    CKorvexApp app;
    RegisterViewPages(app);
    if (!app.InitInstance())
        return 1;
    return application.exec();
}
