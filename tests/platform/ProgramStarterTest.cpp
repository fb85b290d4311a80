#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "ProgramStarter.h"

TEST(ProgramStarter, StartsTheProgramBesideInTheCurrentDirectory)
{
    QTemporaryDir programs, work;
    const QString script = programs.filePath("Lumsar_610");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\npwd > started.txt\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProgramStarter::SetProgramDirectory(programs.path());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    QString error;
    EXPECT_TRUE(ProgramStarter::StartBeside("Lumsar_610", &error)) << qPrintable(error);
    QDir::setCurrent(previous);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(work.filePath("started.txt")) && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile out(work.filePath("started.txt"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(QDir(QString::fromLocal8Bit(out.readAll().trimmed())).canonicalPath(),
              QDir(work.path()).canonicalPath());
    ProgramStarter::SetProgramDirectory(QString());
}

TEST(ProgramStarter, AMissingOrNonExecutableProgramIsReported)
{
    QTemporaryDir programs;
    ProgramStarter::SetProgramDirectory(programs.path());
    QString error;
    EXPECT_FALSE(ProgramStarter::StartBeside("Lumsar_600", &error));
    EXPECT_TRUE(error.contains("Lumsar_600"));
    QFile f(programs.filePath("Lumsar_600"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    QFile::setPermissions(f.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    error.clear();
    EXPECT_FALSE(ProgramStarter::StartBeside("Lumsar_600", &error));
    EXPECT_TRUE(error.contains("not executable"));
    ProgramStarter::SetProgramDirectory(QString());
}
