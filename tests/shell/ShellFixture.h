#pragma once
// Starts an edition's shell (the full edition's unless a profile is given) in
// a scratch directory with a choose.ini written by hand, as a user would
// start it after the launcher.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "full/FullProfile.h"
#include "shell/Korvex.h"
#include "shell/MainFrm.h"
#include "tests/support/ScriptedUserInteraction.h"

class ShellFixture
{
public:
    explicit ShellFixture(const QByteArray& language = "English", const QByteArray& version = "V2.09",
                          const QByteArray& model = "0", EditionProfile profile = FullProfile())
    {
        QFile choose(dir.filePath("choose.ini"));
        if (choose.open(QIODevice::WriteOnly))
            choose.write("[choose version]\r\nlanguage selection=" + language + "\r\nproduce model=610 Series\r\n"
                         "user version=" + version + "\r\nmachine model=" + model + "\r\n");
        choose.close();
        app = std::make_unique<CKorvexApp>(std::move(profile));
        app->SetStartDirectory(dir.path());
    }
    ~ShellFixture()
    {
        // Closing the window asks nothing in tests unless a test wants it.
        ui.setHandler([](const RecordedBox&) { return int(IDNO); });
        app.reset();
    }

    bool start()
    {
        const bool ok = app->InitInstance();
        QCoreApplication::processEvents();
        return ok;
    }
    CMainFrame* frame() const { return app->m_pMainFrame; }

    QTemporaryDir dir;
    ScriptedUserInteraction ui;
    std::unique_ptr<CKorvexApp> app;
};
