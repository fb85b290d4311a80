#pragma once
// Starts another program of the system that lies next to the running
// executable. The started program inherits the current directory, where the
// settings files are.
#include <QString>

class ProgramStarter
{
public:
    // Full path of program name beside the running executable.
    static QString PathBeside(const QString& programName);
    // Starts it detached, without arguments; false with a reason in *error
    // when it is missing, not executable or fails to start.
    static bool StartBeside(const QString& programName, QString* error = nullptr);
    // Tests point this at another directory; empty restores the executable's.
    static void SetProgramDirectory(const QString& directory);
};
