// KorvexLast: chooses series, user version, language and drive model,
// records them in choose.ini and starts the matching edition.
#include <QApplication>

#include "launcher/LauncherApp.h"
#include "launcher/LauncherResource.h"
#include "platform/QtUserInteraction.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    app.setWindowIcon(LoadLauncherIcon(IDR_MAINFRAME));
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    UserInteraction::setApplicationName(QStringLiteral("KorvexLast"));
    CLauncherApp launcher;
    launcher.InitInstance();
    return 0;
}
