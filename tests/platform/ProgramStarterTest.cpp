/*
 * Checks that ProgramStarter starts an executable by name from the directory given to
 * SetProgramDirectory, running it in the caller's current directory, and that a missing or
 * non-executable program is reported in the error text. Each test clears the program directory at
 * its end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "platform/ProgramStarter.h"
#include "tests/drive/SpinUntil.h"

TEST(ProgramStarter, StartsTheProgramBesideInTheCurrentDirectory)
{
    QTemporaryDir programs, work;
    const QString script = programs.filePath("Lumsar_610");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file exists, empty, a moment before the line is in it, as it
        // may on a busy machine.
        f.write("#!/bin/sh\nexec > started.txt\nsleep 0.3\npwd\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ProgramStarter::SetProgramDirectory(programs.path());
    const QString previous = QDir::currentPath();
    // The script prints its working directory, so switching here shows which directory the started
    // program takes.
    QDir::setCurrent(work.path());
    QString error;
    EXPECT_TRUE(ProgramStarter::StartBeside("Lumsar_610", &error)) << qPrintable(error);
    // Restored at once: the check relies on the program having taken the directory when it
    // started.
    QDir::setCurrent(previous);
    // The shell creates the file before pwd writes into it: wait for the
    // whole line, not only for the file.
    QByteArray written;
    QElapsedTimer t;
    t.start();
    while (!written.endsWith('\n') && t.elapsed() < WAIT_LIMIT_MS) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
        QFile out(work.filePath("started.txt"));
        if (out.open(QIODevice::ReadOnly))
            written = out.readAll();
    }
    ASSERT_TRUE(written.endsWith('\n')) << "the started program wrote: " << written.constData();
    // Canonical paths are compared, since the temporary directory may be reached through a
    // symbolic link.
    EXPECT_EQ(QDir(QString::fromLocal8Bit(written.trimmed())).canonicalPath(),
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
    // The file now exists without the execute bit, so the second failure is about permission, not
    // absence.
    QFile::setPermissions(f.fileName(), QFile::ReadOwner | QFile::WriteOwner);
    error.clear();
    EXPECT_FALSE(ProgramStarter::StartBeside("Lumsar_600", &error));
    EXPECT_TRUE(error.contains("not executable"));
    ProgramStarter::SetProgramDirectory(QString());
}
