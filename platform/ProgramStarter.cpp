/*
 * Resolves a program name against one shared directory and starts that program detached. The
 * directory defaults to the running executable's own. SetProgramDirectory changes it for every
 * later PathBeside and StartBeside call.
 */
#include "platform/ProgramStarter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {
// Empty until SetProgramDirectory sets it; while it is empty, the executable's directory is used.
QString g_directory;
}

void ProgramStarter::SetProgramDirectory(const QString& directory)
{
    g_directory = directory;
}

QString ProgramStarter::PathBeside(const QString& programName)
{
    const QString dir = g_directory.isEmpty() ? QCoreApplication::applicationDirPath() : g_directory;
    return QDir(dir).filePath(programName);
}

bool ProgramStarter::StartBeside(const QString& programName, QString* error)
{
    const QString path = PathBeside(programName);
    const QFileInfo info(path);
    // Existence is checked before executability, so *error names the first thing that is wrong.
    if (!info.exists()) {
        if (error)
            *error = QStringLiteral("%1 was not found").arg(path);
        return false;
    }
    if (!info.isExecutable()) {
        if (error)
            *error = QStringLiteral("%1 is not executable").arg(path);
        return false;
    }
    // The current directory is passed explicitly, so the started program sees the same settings
    // files as this one.
    if (!QProcess::startDetached(path, QStringList(), QDir::currentPath())) {
        if (error)
            *error = QStringLiteral("%1 could not be started").arg(path);
        return false;
    }
    return true;
}
