#pragma once
// How a download ends as the user sees it: how far a download cut short got,
// read from the drive's log and the codes of the file, and closing the
// program while a download runs.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QTimer>
#include <functional>

#include "engine/CutShortDownload.h"
#include "engine/EngineTypes.h"
#include "engine/KorvexView.h"
#include "shell/ParamTextFile.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/shell/DownloadLog.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/EngineProbe.h"

// The lines of the file whose codes name the registers first to last (line
// numbers from 1), with those codes.
inline FileLineRange FileLinesOf(const QList<ParamFileLine>& lines, int firstRegister, int lastRegister)
{
    auto lineOf = [&lines](int reg) {
        const QString code = QString::asprintf("P%02d.%02d", reg / 100, reg % 100);
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].code.trimmed() == code)
                return i + 1;
        ADD_FAILURE() << "no line for register " << reg;
        return 0;
    };
    FileLineRange range;
    range.nFirst = lineOf(firstRegister);
    range.nLast = lineOf(lastRegister);
    range.strFirstCode = lines.value(range.nFirst - 1).code.trimmed();
    range.strLastCode = lines.value(range.nLast - 1).code.trimmed();
    return range;
}

// A download block as it went on the line: its first register and count.
struct SentBlock
{
    int nFirst = 0;
    int nCount = 0;
    bool operator==(const SentBlock&) const = default;
};

// The download blocks in the drive's log in the order they went out, each
// once however often it was sent.
inline QList<SentBlock> DownloadBlocksSent(const SimulatedDrive& drive, int controlWord)
{
    QList<SentBlock> blocks;
    for (const SimulatedDrive::Frame& f : drive.requests()) {
        const QByteArray& b = f.bytes;
        if (b.size() < 9 || quint8(b[1]) != 0x10)
            continue;
        const SentBlock block{(quint8(b[2]) << 8 | quint8(b[3])) + 1, quint8(b[4]) << 8 | quint8(b[5])};
        if (block.nFirst != controlWord && (blocks.isEmpty() || !(blocks.last() == block)))
            blocks << block;
    }
    return blocks;
}

// How far a download got, as the user must learn it: the blocks before
// `pending` confirmed, block `pending` on its way (or refused), in the
// lines the file holds their registers.
inline CutShortDownload DownloadCutAt(const QList<ParamFileLine>& lines, const QList<SentBlock>& blocks,
                                      int pending, int blockCount, bool refused = false)
{
    CutShortDownload cut;
    cut.nBlocks = blockCount;
    cut.nBlocksConfirmed = pending;
    auto lastRegister = [&blocks](int b) { return blocks[b].nFirst + blocks[b].nCount - 1; };
    if (pending > 0)
        cut.confirmed = FileLinesOf(lines, blocks[0].nFirst, lastRegister(pending - 1));
    cut.pending = FileLinesOf(lines, blocks[pending].nFirst, lastRegister(pending));
    cut.bRefused = refused;
    return cut;
}

// A download of the file under way: true once its third block is on the
// line.
inline bool StartDownload(ShellFixture& shell, CKorvexView& engine, const QString& path)
{
    shell.ui.queueFile(path);
    shell.frame()->OnFileDownload();
    return spinUntil([&] {
        return EngineProbe::SeqState(engine) == SEQ_DOWNLOAD_BLOCK && EngineProbe::WriteBlockIndex(engine) >= 3;
    }, 15000);
}

// The user closes the program while a download runs and answers the close
// question; every other box gets OK, and the boxes that came while the
// question was up are counted. The program runs its own event loop, which
// returns when the program ends.
class DownloadCloseUser
{
public:
    // onQuestion runs while the question is up, before the answer.
    DownloadCloseUser(ShellFixture& shell, int answer, std::function<void()> onQuestion = nullptr)
        : m_shell(shell)
        , m_nAnswer(answer)
        , m_onQuestion(std::move(onQuestion))
    {
        shell.ui.clear();
        shell.ui.setHandler([this](const RecordedBox& box) {
            if (!box.text.startsWith(m_shell.app->m_strMsgCloseSaveDrive)) {
                m_nBoxesOverQuestion += m_bAsking ? 1 : 0;
                if (m_onOtherBox)
                    m_onOtherBox();
                return int(IDOK);
            }
            m_bAsking = true;
            if (m_onQuestion)
                m_onQuestion();
            m_bAsking = false;
            return m_nAnswer;
        });
    }
    ~DownloadCloseUser() { m_shell.ui.setHandler(nullptr); }

    // The question as the program asks it while a download runs.
    QString Question() const
    {
        return m_shell.app->m_strMsgCloseSaveDrive + QStringLiteral("\r\n\r\n") +
               m_shell.app->m_strMsgCloseWaitsForDownload;
    }

    // Closes the main window from the event loop and runs the loop until
    // the program ends it: its return code, or 99 when it has not ended
    // within ms.
    int CloseAndRun(int ms)
    {
        QTimer::singleShot(0, m_shell.frame(), [this] { m_shell.frame()->close(); });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(ms);
        return QCoreApplication::exec();
    }

    int m_nBoxesOverQuestion = 0;
    // Runs while any other box is up, before its OK.
    std::function<void()> m_onOtherBox;

private:
    ShellFixture& m_shell;
    int m_nAnswer;
    std::function<void()> m_onQuestion;
    bool m_bAsking = false;
};

// An edition online against the simulated drive, with a download file of
// what the drive holds, and the checks of how a download ends as the user
// sees it. The edition's control-word register, and the words the end of
// a download and the save before closing write to it.
struct DownloadEndRig
{
    ShellFixture& shell;
    SimulatedDrive& drive;
    CKorvexView& engine;
    int controlWord;
    QList<int> applyWords;  // the download's end
    QList<int> saveWords;   // saving in the drive
    QList<ParamFileLine> lines;
    QString path;

    const CKorvexApp& app() const { return *shell.app; }
    CMainFrame& frame() const { return *shell.frame(); }

    // The file of the values read from the drive.
    void WriteFile()
    {
        lines = frame().CollectFileLines();
        path = shell.dir.filePath(QStringLiteral("download.txt"));
        QString error;
        ASSERT_TRUE(ParamTextFile::Write(path, lines, &error)) << qPrintable(error);
    }
    // A fresh log and no box, then the download under way.
    void StartDownload()
    {
        drive.clearLog();
        shell.ui.clear();
        shell.ui.setHandler(nullptr);
        ASSERT_TRUE(::StartDownload(shell, engine, path)) << qPrintable(shell.ui.boxTexts().join('|'));
    }
    // How far the download got when the drive stopped answering its last
    // block (or refused it), as the box must tell it.
    QString CutAtLastBlockSent(bool refused = false) const
    {
        const QList<SentBlock> sent = DownloadBlocksSent(drive, controlWord);
        if (sent.isEmpty())
            return QStringLiteral("no block sent");
        return DownloadCutAt(lines, sent, static_cast<int>(sent.size()) - 1, engine.WriteBlockCount(), refused)
            .Describe(app());
    }

    // The link ends during a download (fault() makes the drive fall silent
    // or closes the line): one box, the link-loss box, which says how far
    // the download got.
    void ExpectTheLinkLossBoxTellsTheDownload(const std::function<void()>& fault)
    {
        // The engine gives up on a silent drive soon.
        engine.SetReplyWaitMax(200);
        StartDownload();
        fault();
        ASSERT_TRUE(spinUntil([&] { return !shell.ui.boxes().isEmpty(); })) << "no box";
        spinFor(2500);  // two ticks of the link supervision
        EXPECT_EQ(shell.ui.boxTexts(),
                  QStringList{app().m_strMsgReconnect + QStringLiteral("\r\n\r\n") + CutAtLastBlockSent()});
        EXPECT_EQ(frame().m_bOnline, 0);
        EXPECT_FALSE(engine.HasCutShortDownload());
    }

    // Offline pressed during a download: one box says how far it got (the
    // blocks before the one the engine was waiting for).
    void ExpectOfflineTellsTheDownload()
    {
        StartDownload();
        frame().UpdateCommandUI();
        QAction* offline = frame().Command(ID_DRIVE_OFFLINE);
        ASSERT_TRUE(offline->isEnabled());
        // Nothing arrives between the look and the command.
        const int pending = EngineProbe::WriteBlockIndex(engine) - 1;
        offline->trigger();
        QList<SentBlock> blocks;
        for (int b = 0; b < engine.WriteBlockCount(); ++b)
            blocks << SentBlock{engine.WriteBlock(b).nRegister, engine.WriteBlock(b).nCount};
        const CutShortDownload cut = DownloadCutAt(lines, blocks, pending, engine.WriteBlockCount());
        ASSERT_EQ(shell.ui.boxes().size(), 1);
        EXPECT_EQ(shell.ui.boxes()[0].text, cut.Describe(app()));
        EXPECT_EQ(shell.ui.boxes()[0].caption, app().m_strCapWarning);
        spinFor(1500);
        EXPECT_EQ(shell.ui.boxes().size(), 1);
        EXPECT_EQ(frame().m_bOnline, 0);
    }

    // File, Exit while a download runs, answered Yes (save) or No: the
    // question says the program waits; the drive gets every block and the
    // apply words (then the save words), and the program ends without
    // another box.
    void ExpectClosingLetsTheDownloadEnd(int answer)
    {
        StartDownload();
        DownloadCloseUser user(shell, answer);
        EXPECT_EQ(user.CloseAndRun(60000), 0) << "the program did not end";
        EXPECT_EQ(shell.ui.boxTexts(), QStringList{user.Question()});
        const DownloadLog log = ReadDownloadLog(drive, controlWord);
        EXPECT_EQ(log.blocks, engine.WriteBlockCount());
        EXPECT_TRUE(log.writtenTwice.isEmpty());
        EXPECT_EQ(log.controlWords, applyWords + (answer == IDYES ? saveWords : QList<int>()));
        EXPECT_FALSE(EngineProbe::Port(engine).GetPortOpen());
        EXPECT_FALSE(frame().isVisible());
    }

    // File, Exit while a download runs, answered; meanwhile the drive falls
    // silent, or refuses the next block: nothing more is written or saved,
    // one box says how far the download got, and the program ends.
    void ExpectClosingTellsTheCutShortDownload(int answer, bool refused = false)
    {
        engine.SetReplyWaitMax(200);
        StartDownload();
        DownloadCloseUser user(shell, answer, [this, refused] {
            if (refused)
                drive.forceException(4);
            else
                drive.setPersistentFault(SimulatedDrive::Fault::silence());
        });
        EXPECT_EQ(user.CloseAndRun(30000), 0) << "the program did not end";
        EXPECT_EQ(shell.ui.boxTexts(), (QStringList{user.Question(), CutAtLastBlockSent(refused)}));
        EXPECT_EQ(user.m_nBoxesOverQuestion, 0);
        const DownloadLog log = ReadDownloadLog(drive, controlWord);
        EXPECT_LT(log.blocks, engine.WriteBlockCount());
        EXPECT_TRUE(log.controlWords.isEmpty()) << "no apply or save word after a download cut short";
        EXPECT_FALSE(EngineProbe::Port(engine).GetPortOpen());
    }

    // File, Exit while a download runs, No, then Offline while the program
    // waits for the download: one box says how far it got, and the program
    // ends once the user has read it.
    void ExpectOfflineWhileClosingIsReadBeforeTheEnd()
    {
        StartDownload();
        int pending = -1;
        DownloadCloseUser user(shell, IDNO, [this, &pending] {
            QTimer::singleShot(0, &frame(), [this, &pending] {
                frame().UpdateCommandUI();
                pending = EngineProbe::WriteBlockIndex(engine) - 1;
                frame().Command(ID_DRIVE_OFFLINE)->trigger();
            });
        });
        bool endedWhileRead = false;
        user.m_onOtherBox = [&] {
            spinFor(1500);  // read for a while
            endedWhileRead = !frame().isVisible();
        };
        EXPECT_EQ(user.CloseAndRun(30000), 0) << "the program did not end";
        EXPECT_FALSE(endedWhileRead) << "the program ended under the box";
        ASSERT_GE(pending, 0);
        QList<SentBlock> blocks;
        for (int b = 0; b < engine.WriteBlockCount(); ++b)
            blocks << SentBlock{engine.WriteBlock(b).nRegister, engine.WriteBlock(b).nCount};
        EXPECT_EQ(shell.ui.boxTexts(),
                  (QStringList{user.Question(),
                               DownloadCutAt(lines, blocks, pending, engine.WriteBlockCount()).Describe(app())}));
        EXPECT_FALSE(frame().isVisible());
    }

    // File, Exit while a download runs, and Cancel once the download has
    // ended: the program stays online, and the download's success box comes
    // after the question, not on top of it.
    void ExpectCancelKeepsTheDownloadsBox()
    {
        StartDownload();
        // The user reads the question until well after the download ended.
        DownloadCloseUser user(shell, IDCANCEL, [this] {
            spinUntil([&] { return !engine.IsDownloadPending(); });
            spinFor(500);
        });
        EXPECT_FALSE(frame().close());
        ASSERT_TRUE(spinUntil([&] { return shell.ui.boxes().size() >= 2; }));
        spinFor(500);
        EXPECT_EQ(shell.ui.boxTexts(), (QStringList{user.Question(), app().m_strMsgDownloadOk}));
        EXPECT_EQ(user.m_nBoxesOverQuestion, 0);
        EXPECT_EQ(frame().m_bOnline, 1);
        const DownloadLog log = ReadDownloadLog(drive, controlWord);
        EXPECT_EQ(log.blocks, engine.WriteBlockCount());
        EXPECT_EQ(log.controlWords, applyWords);
    }
};
