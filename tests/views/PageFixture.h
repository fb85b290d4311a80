#pragma once
// The full edition's shell with the working views registered, started in a
// scratch directory; with a simulated drive on the serial line when a test
// wants one. The control panel and the monitor are opened as the navigation
// tree opens them; the drive's request log is read frame by frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <vector>

#include "engine/CatalogueModel.h"
#include "platform/Crt.h"
#include "views/DlgSelectParamnum.h"
#include "views/FormViewControl.h"
#include "views/FormViewMonitor.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "tests/drive/ModbusFrame.h"
#include "shell/MyCtrlTree.h"
#include "tests/shell/ShellFixture.h"
#include "tests/drive/DriveHoldsDefaults.h"
#include "tests/drive/ResendLog.h"
#include "tests/drive/SimulatedDrive.h"
#include "tests/drive/SpinUntil.h"
#include "tests/support/RequestLog.h"
#include "tests/support/WhenDialogShows.h"
#include "views/ViewPages.h"

// Clicks the label of a parameter of the choose-parameter dialog's tree.
inline void ClickParameter(CDlgSelectParamnum* dlg, int group, int row)
{
    QTreeWidgetItem* root = dlg->m_tree->topLevelItem(group);
    root->setExpanded(true);
    QTreeWidgetItem* item = root->child(row);
    dlg->m_tree->scrollToItem(item);
    const QRect r = dlg->m_tree->visualItemRect(item);
    QTest::mouseClick(dlg->m_tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      r.topLeft() + QPoint(12, r.height() / 2));
}

// Whether a widget of a page lies wholly in the part of the page in view,
// so that nothing of it needs scrolling to.
inline bool WhollyInView(QWidget* w)
{
    QWidget* p = w->parentWidget();
    while (p && !qobject_cast<QScrollArea*>(p))
        p = p->parentWidget();
    auto* area = qobject_cast<QScrollArea*>(p);
    return area && area->viewport()->rect().contains(QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size()));
}

class PageTest : public ::testing::Test
{
protected:
    // withDrive: a simulated drive answers on the port of Save.ini.
    void startShell(bool withDrive, const QByteArray& language = "English")
    {
        if (withDrive) {
            SimulatedDrive::Options options;
            options.settings = QStringLiteral("115200,N,8,1");
            drive = std::make_unique<SimulatedDrive>(options);
            ASSERT_TRUE(drive->isRunning()) << qPrintable(drive->errorString());
        }
        shell = std::make_unique<ShellFixture>(language);
        if (withDrive) {
            // node 1, the drive's pseudo-terminal, 115200, no parity, 8 data bits, 1 stop bit
            QFile save(shell->dir.filePath("Save.ini"));
            ASSERT_TRUE(save.open(QIODevice::WriteOnly));
            save.write("[Save Modbus COM Settings]\r\nnodeaddress=1\r\nport=1\r\nportname=" +
                       drive->portPath().toUtf8() +
                       "\r\nbaudrate=9\r\nparitybits=2\r\ndatabits=0\r\nstopbits=1\r\n");
        }
        RegisterViewPages(*shell->app);
        ASSERT_TRUE(shell->start());
        engine = shell->app->m_pKorvexView;
        ASSERT_NE(engine, nullptr);
        if (withDrive) {
            // The drive holds every parameter at its default, and its identity.
            HoldDefaults(*drive, tables());
            drive->setRegister(REG_DRIVE_ID, DRIVE_ID_VALUE);
        }
    }

    void TearDown() override
    {
        shell.reset();
        drive.reset();
    }

    // Online, and one whole poll cycle has brought the drive's values.
    void goOnline()
    {
        drive->setRegister(102, 4000);  // P01.02 = 40.00 Hz: a value the defaults do not hold
        frame()->OnDriveOnline();
        ASSERT_TRUE(spinUntil([&] { return tables().display(1)[1] == QLatin1String("40.00"); }))
            << "no poll cycle reached the value tables";
        ASSERT_EQ(frame()->m_bOnline, 1);
        waitPollCycle();  // every block read at least once
    }
    // Waits until the values the drive holds now have been polled.
    void waitPollCycle()
    {
        const int cycles = polledCycles();
        ASSERT_TRUE(spinUntil([&] { return polledCycles() >= cycles + 2; })) << qPrintable(boxTexts().join('|'));
    }
    // Complete reads of poll block 0 so far.
    int polledCycles() const
    {
        // A read the link sent again (its reply late) counts once.
        const QByteArray first = readBlock(0);
        int n = 0;
        for (const QByteArray& f : ResendLog::requestsOnce(*drive))
            if (f == first)
                ++n;
        return n;
    }

    CFormViewControl* openControl()
    {
        shell->app->m_pPageTree->OpenPage(PAGE_CONTROL);
        QCoreApplication::processEvents();
        return static_cast<CFormViewControl*>(shell->app->m_pControlView);
    }
    CFormViewMonitor* openMonitor()
    {
        shell->app->m_pPageTree->OpenPage(PAGE_MONITOR);
        QCoreApplication::processEvents();
        return static_cast<CFormViewMonitor*>(shell->app->m_pMonitorView);
    }

    std::vector<QByteArray> requests() const { return RequestLog::frames(*drive); }
    int requestCount() const { return drive->requestCount(); }
    QByteArray readBlock(int b) const { return RequestLog::readBlock(*engine, b); }
    static QByteArray controlWord(unsigned word) { return RequestLog::controlWord(word); }
    static QByteArray single(int reg, int value) { return RequestLog::single(reg, value); }
    static QByteArray read(int reg, int count = 1) { return RequestLog::read(reg, count); }

    // Index of the first frame equal to f at or after from, or -1.
    int find(const QByteArray& f, int from = 0) const { return RequestLog::find(*drive, f, from); }
    int count(const QByteArray& f, int from = 0) const
    {
        const std::vector<QByteArray> r = requests();
        int n = 0;
        for (size_t i = static_cast<size_t>(from); i < r.size(); ++i)
            n += r[i] == f;
        return n;
    }
    bool waitFrame(const QByteArray& f, int from = 0)
    {
        return spinUntil([&] { return find(f, from) >= 0; });
    }
    // The writes (functions 06 and 16) from index from on.
    std::vector<QByteArray> writesFrom(int from) const
    {
        std::vector<QByteArray> w;
        const std::vector<QByteArray> r = requests();
        for (size_t i = static_cast<size_t>(from); i < r.size(); ++i)
            if (r[i].size() > 1 && (r[i][1] == 0x06 || r[i][1] == 0x10))
                w.push_back(r[i]);
        return w;
    }
    // Values written by single writes to one register from index from on.
    QList<int> singleWrites(int reg, int from = 0) const { return RequestLog::singleWrites(*drive, reg, from); }

    QStringList boxTexts() const { return shell->ui.boxTexts(); }
    CMainFrame* frame() const { return shell->frame(); }
    CKorvexApp& app() const { return *shell->app; }
    ParameterTables& tables() const { return engine->Tables(); }
    // What the pages and their dialogs are handed.
    ViewContext context() const { return MakeViewContext(*shell->app); }

    std::unique_ptr<SimulatedDrive> drive;
    std::unique_ptr<ShellFixture> shell;
    CKorvexView* engine = nullptr;
};
