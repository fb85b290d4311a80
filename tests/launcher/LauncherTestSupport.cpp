/*
 * Implements the LauncherTest fixture and the helpers that drive the launcher's dialogs. SetUp
 * moves the current directory into one temporary directory, so the choice file and the .started
 * markers appear there, and points ProgramStarter at a second temporary directory that holds the
 * edition scripts InstallEdition writes. WaitForStart polls for a script's marker while Qt events
 * keep running. Choose and PickModels move the widgets with QTest key presses and mouse clicks, so
 * the dialogs' own signal handlers run as they would for a user.
 */
#include "tests/launcher/LauncherTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTableWidget>
#include <QtTest/QTest>

#include "launcher/MachineModelDlg.h"
#include "platform/ProgramStarter.h"

// The current directory must be m_work before any dialog writes choose.ini, because both the
// launcher and the edition scripts use the relative name.
void LauncherTest::SetUp()
{
    ASSERT_TRUE(m_work.isValid());
    ASSERT_TRUE(m_programs.isValid());
    m_previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_work.path()));
    ProgramStarter::SetProgramDirectory(m_programs.path());
    m_ui = std::make_unique<ScriptedUserInteraction>();
    m_app = std::make_unique<CLauncherApp>();
}

// Frees the objects in the reverse order of creation, then restores the program directory and the
// current directory so that the next test starts from the same state.
void LauncherTest::TearDown()
{
    m_dialog.reset();
    m_app.reset();
    m_ui.reset();
    ProgramStarter::SetProgramDirectory(QString());
    QDir::setCurrent(m_previousDir);
}

// The script copies choose.ini to a .part file and then renames it. WaitForStart only tests
// whether the .started file exists, so without the rename it could read a copy that is still being
// written.
void LauncherTest::InstallEdition(const QString& name)
{
    const QString path = m_programs.filePath(name);
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\ncat choose.ini > %1.part && mv %1.part %1.started\n")
                     .arg(name)
                     .toUtf8());
    script.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Events run for up to 20 ms per turn, so a queued process start or a modal loop keeps moving
// while the test waits.
QByteArray LauncherTest::WaitForStart(const QString& name, int timeoutMs)
{
    const QString marker = m_work.filePath(name + QStringLiteral(".started"));
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(marker) && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile file(marker);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // An empty but existing marker comes back as a non-null empty array, so a start that read an
    // empty choice file still differs from no start at all.
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

QByteArray LauncherTest::ChoiceFileBytes() const
{
    QFile file(m_work.filePath(QStringLiteral("choose.ini")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CEditionSelectDlg& LauncherTest::Dialog()
{
    if (!m_dialog) {
        m_dialog = std::make_unique<CEditionSelectDlg>();
        m_dialog->show();
    }
    return *m_dialog;
}

// Keys in the order a newly created file gets them, with CRLF line ends.
QByteArray ChoiceFile(const char* product, const char* version, int model)
{
    return QByteArray("[choose version]\r\nlanguage selection=English\r\nproduce model=") + product +
           "\r\nuser version=" + version + "\r\nmachine model=" + QByteArray::number(model) + "\r\n";
}

bool Choose(QComboBox* box, const QString& text)
{
    const int target = box->findText(text, Qt::MatchExactly);
    if (target < 0)
        return false;
    // The guard of twice the item count stops the loop when a key press does not move the index.
    // For example, from index 1 to target 6 in a nine-item list, five Down presses are needed,
    // well below the limit of 18.
    for (int guard = 0; box->currentIndex() != target && guard < 2 * box->count(); ++guard)
        QTest::keyClick(box, box->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    return box->currentIndex() == target;
}

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// WhenModal must be queued before the click, because the click opens the model list modally and
// does not return until that list closes.
void PickModels(CEditionSelectDlg& dlg, const QList<int>& rows, bool cancel)
{
    WhenModal<CMachineModelDlg>([rows, cancel](CMachineModelDlg* models) {
        QTableWidget* list = models->m_list;
        for (int row : rows) {
            // Clicks on column 1 of the row. scrollTo comes first so that visualRect lies inside
            // the viewport, and Control adds each row to the selection instead of replacing it.
            const QModelIndex index = list->model()->index(row, 1);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              list->visualRect(index).center());
        }
        Child<QPushButton>(models, cancel ? "cancel" : "ok")->click();
    });
    Child<QPushButton>(&dlg, "machineModelButton")->click();
}
