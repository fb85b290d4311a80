#pragma once
// A download as the user starts it against the simulated drive, and what it
// put on the line, read from the drive's log.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>

#include "engine/CatalogueModel.h"
#include "engine/EditionProfile.h"
#include "engine/ParameterTables.h"
#include "engine/ValueHelpers.h"
#include "platform/Crt.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/shell/ShellFixture.h"

struct DownloadLog
{
    QHash<int, quint16> written;  // by register, what the download blocks wrote
    QList<int> writtenTwice;      // registers more than one block wrote
    int blocks = 0;               // the download blocks
    QList<int> controlWords;      // the words written to the control word, in order
    QList<QByteArray> others;     // writes of any other kind
};

// The raw values the tables hold, by register: what a download of a file
// uploaded now writes back.
inline QHash<int, quint16> ValuesRead(const ParameterTables& tables)
{
    QHash<int, quint16> read;
    for (int k = 0; k < tables.allRows(); ++k)
        read.insert(CodeToRegister(ParamCell(tables.allParamsN(), k, PCOL_CODE)),
                    static_cast<quint16>(crt::atoi(tables.allRaw()[k]) & 0xFFFF));
    return read;
}

// The writes in the drive's log: single writes and blocks of two registers
// (the word and its enable) at the control word are control words, every
// other block a download block.
inline DownloadLog ReadDownloadLog(const SimulatedDrive& drive, int controlWord)
{
    DownloadLog log;
    for (const SimulatedDrive::Frame& f : drive.requests()) {
        const QByteArray& b = f.bytes;
        if (b.size() < 8 || b[1] == 0x03)
            continue;
        const int first = (quint8(b[2]) << 8 | quint8(b[3])) + 1;
        const int count = quint8(b[4]) << 8 | quint8(b[5]);
        auto word = [&b](int at) { return quint8(b[at]) << 8 | quint8(b[at + 1]); };
        if (b[1] == 0x06 && first == controlWord) {
            log.controlWords << word(4);
        } else if (b[1] == 0x10 && first == controlWord && count == 2 && b.size() >= 13) {
            log.controlWords << word(7);
        } else if (b[1] == 0x10 && b.size() >= 7 + 2 * count) {
            ++log.blocks;
            for (int i = 0; i < count; ++i) {
                if (log.written.contains(first + i))
                    log.writtenTwice << first + i;
                log.written.insert(first + i, static_cast<quint16>(word(7 + 2 * i)));
            }
        } else {
            log.others << b;
        }
    }
    return log;
}

// Downloads the file with a fresh log and no earlier box: true once the
// download says it succeeded.
inline bool DownloadFile(ShellFixture& shell, SimulatedDrive& drive, const QString& path,
                         int timeoutMs = WAIT_LIMIT_MS)
{
    drive.clearLog();
    shell.ui.clear();
    shell.ui.queueFile(path);
    shell.frame()->OnFileDownload();
    return spinUntil([&] {
        for (const RecordedBox& b : shell.ui.boxes())
            if (b.text.startsWith(shell.app->m_strMsgDownloadOk))
                return true;
        return false;
    }, timeoutMs);
}

// Uploads into path: the file's bytes once the upload says it succeeded,
// else nothing.
inline QByteArray UploadFile(ShellFixture& shell, const QString& path)
{
    shell.ui.clear();
    shell.ui.queueFile(path);
    shell.frame()->OnFileUpload();
    if (shell.ui.boxes().isEmpty() || !shell.ui.boxes().last().text.startsWith(shell.app->m_strMsgUploadOk))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The download blocks went out once each, with nothing else but the control
// words, each register once with the value read, none of the edition's
// command rows among them.
inline void ExpectWrittenAsRead(const DownloadLog& log, int writeBlocks, const QHash<int, quint16>& read,
                                const EditionProfile& profile)
{
    EXPECT_EQ(log.blocks, writeBlocks);
    EXPECT_TRUE(log.others.isEmpty()) << log.others.size() << " other writes";
    EXPECT_TRUE(log.writtenTwice.isEmpty());
    for (auto w = log.written.cbegin(); w != log.written.cend(); ++w) {
        EXPECT_FALSE(profile.IsCommandRegister(w.key())) << "command row written: " << w.key();
        ASSERT_TRUE(read.contains(w.key())) << w.key();
        EXPECT_EQ(w.value(), read.value(w.key())) << "register " << w.key();
    }
}
