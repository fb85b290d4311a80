// Lumsar_600: the compact edition.
#include <QApplication>
#include <QMainWindow>

#include "platform/Profile.h"
#include "platform/QtTranslations.h"
#include "platform/QtUserInteraction.h"

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QtUserInteraction ui;
    UserInteraction::install(&ui);
    UserInteraction::setApplicationName(QStringLiteral("Lumsar_600"));
    // Qt's own texts in the language the launcher chose.
    QtTranslations qtTexts;
    qtTexts.Install(Profile::GetPrivateProfileString(QStringLiteral("choose version"),
                                                     QStringLiteral("language selection"), QString(),
                                                     QStringLiteral("choose.ini"), 9));
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Lumsar_600"));
    frame.resize(1024, 700);
    frame.show();
    return app.exec();
}
