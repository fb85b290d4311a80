// Pictures of the control panel and the monitor for a person to look at:
// set KORVEX_SCREENSHOT_DIR and run under a real display (xvfb-run). The
// pages run against the simulated drive in the window's first size (the
// panel also in a wider one): the panel enabled and the drive running
// forward, the monitor recording for a few seconds.
#include <QDir>
#include <QElapsedTimer>

#include "platform/ChartControl.h"
#include "tests/views/PageFixture.h"

namespace {

class PageScreenshot : public PageTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        out = qEnvironmentVariable("KORVEX_SCREENSHOT_DIR");
        if (out.isEmpty())
            GTEST_SKIP() << "set KORVEX_SCREENSHOT_DIR to take the pictures";
        startShell(true, GetParam());
        frame()->show();  // at the size the program opens with
        tag = QByteArray(GetParam()) == "English" ? QStringLiteral("en") : QStringLiteral("zh");
    }
    void save(const QString& name)
    {
        spinFor(300);
        frame()->grab().save(QDir(out).filePath(name));
    }
    QString out;
    QString tag;
};

} // namespace

TEST_P(PageScreenshot, ControlPanelAndMonitor)
{
    // Values that make the page look like a running drive.
    drive->setRegister(511, 2550);   // output frequency 25.50 Hz
    drive->setRegister(401, 2550);   // set frequency
    drive->setRegister(513, 540);    // DC voltage
    drive->setRegister(514, 82);     // output current 8.2 A
    drive->setRegister(947, 1);      // relay 1 closed
    drive->setRegister(940, 1);      // DI1 on
    drive->setRegister(1116, 0);
    goOnline();
    CFormViewControl* control = openControl();
    ASSERT_NE(control, nullptr);
    QTest::mouseClick(control->m_btnEnable, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return control->m_btnDisable->isEnabled(); }));
    QTest::mouseClick(control->m_btnForward, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return !control->m_btnForward->isEnabled(); }));
    spinFor(1200);
    save(QStringLiteral("control_%1.png").arg(tag));
    frame()->resize(1600, 1000);
    save(QStringLiteral("control_wide_%1.png").arg(tag));
    frame()->resize(1100, 760);

    CFormViewMonitor* monitor = openMonitor();
    ASSERT_NE(monitor, nullptr);
    QTest::mouseClick(monitor->m_btnStart, Qt::LeftButton);
    // The output frequency climbs while the monitor records.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 4000) {
        drive->setRegister(511, 1000 + static_cast<int>(t.elapsed() / 2));
        drive->setRegister(514, 50 + static_cast<int>(t.elapsed() / 100));
        spinFor(100);
    }
    save(QStringLiteral("monitor_%1.png").arg(tag));
}

INSTANTIATE_TEST_SUITE_P(Languages, PageScreenshot, ::testing::Values("English", "中文"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "English" ? std::string("en") : std::string("zh");
                         });
