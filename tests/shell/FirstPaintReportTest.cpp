// The sign the start-up benchmark waits for: each program, started as a
// user starts it but with KORVEX_FIRST_PAINT=exit, writes "first page
// painted" once the page it opens at start is drawn, and ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "shell/FirstPaintReport.h"

TEST(FirstPaintReport, EachProgramSaysWhenItsFirstPageIsPaintedAndEnds)
{
    const struct
    {
        const char* program;
        const char* series;
    } programs[] = {{"Lumsar_610", "610 Series"}, {"Lumsar_600", "600 Series"}};
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        QTemporaryDir dir;
        QFile choose(dir.filePath(QStringLiteral("choose.ini")));
        ASSERT_TRUE(choose.open(QIODevice::WriteOnly));
        choose.write(QByteArray("[choose version]\r\nlanguage selection=English\r\nproduce model=") + p.series +
                     "\r\nmachine model=0\r\n");
        choose.close();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(FirstPaintReport::VARIABLE), QStringLiteral("exit"));
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(dir.path());
        program.start(QDir(QStringLiteral(KORVEX_PROGRAM_DIR)).filePath(QString::fromLatin1(p.program)));
        ASSERT_TRUE(program.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().right(2000).constData();
        EXPECT_EQ(program.readAllStandardOutput(), QByteArray(FirstPaintReport::LINE) + "\n");
    }
}
