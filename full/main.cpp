// Lumsar_610: the full edition, the shared shell and views with the full
// profile.
#include <QApplication>

#include "full/FullProfile.h"
#include "platform/QtUserInteraction.h"
#include "shell/Korvex.h"
#include "views/ViewPages.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    CKorvexApp app(FullProfile());
    RegisterViewPages(app);
    if (!app.InitInstance())
        return 1;
    return application.exec();
}
