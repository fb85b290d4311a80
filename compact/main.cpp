// Lumsar_600: the compact edition, the shared shell and views with the
// compact profile. Its texts are English whatever language the launcher
// chose, and so are Qt's own (the buttons of message boxes and the file
// dialogs).
#include <QApplication>

#include "compact/CompactProfile.h"
#include "platform/QtUserInteraction.h"
#include "shell/Korvex.h"
#include "views/ViewPages.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    CKorvexApp app(CompactProfile());
    RegisterViewPages(app);
    if (!app.InitInstance())
        return 1;
    return application.exec();
}
