// The splash before the selection dialog and the about box.
#include "tests/launcher/LauncherTestSupport.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "launcher/LauncherAboutDlg.h"
#include "launcher/SplashDlg.h"

namespace {

// Sets KORVEX_SPLASH_MS for one scope; the tests run with 0.
class SplashTime
{
public:
    // Saves the old value and whether the variable was set at all, because an unset variable and
    // an empty one are different states; a null value unsets the variable.
    explicit SplashTime(const char* value) : m_old(qgetenv("KORVEX_SPLASH_MS")), m_had(qEnvironmentVariableIsSet("KORVEX_SPLASH_MS"))
    {
        if (value)
            qputenv("KORVEX_SPLASH_MS", value);
        else
            qunsetenv("KORVEX_SPLASH_MS");
    }
    // Puts back exactly the earlier state, unsetting the variable if it was absent before.
    ~SplashTime()
    {
        if (m_had)
            qputenv("KORVEX_SPLASH_MS", m_old);
        else
            qunsetenv("KORVEX_SPLASH_MS");
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

// The cases trace DisplayTime: an unset, empty, non-numeric or negative value gives the 2000 ms
// default, "0" gives 0, and " 75 " gives 75, so surrounding spaces are ignored.
TEST(SplashDlg, DisplayTimeComesFromTheEnvironment)
{
    const struct
    {
        const char* value;
        int ms;
    } cases[] = {{nullptr, 2000}, {"", 2000}, {"0", 0}, {"150", 150}, {" 75 ", 75}, {"abc", 2000}, {"-5", 2000}};
    for (const auto& c : cases) {
        // Because env is declared inside the loop, each case restores the variable before the next
        // one sets it.
        SplashTime env(c.value);
        EXPECT_EQ(CSplashDlg::DisplayTime(), c.ms) << (c.value ? c.value : "(unset)");
    }
}

// The splash is held for 60 ms, so a 15 ms timer fires while it is still up.
TEST_F(LauncherTest, TheSplashStandsBeforeTheDialogAndIsGoneAfterwards)
{
    SplashTime env("60");
    QSize splashSize;
    // This starts as true, so the check fails both when no dialog is found and when the dialog is
    // already visible.
    bool dialogShown = true;
    // The check depends on this timer firing while Dialog() is still running the splash; if it
    // fires later, splashSize stays empty and the size check fails.
    QTimer::singleShot(15, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (qobject_cast<CSplashDlg*>(w) && w->isVisible())
                splashSize = w->size();
            if (qobject_cast<CEditionSelectDlg*>(w))
                dialogShown = w->isVisible();
        }
    });
    CEditionSelectDlg& dlg = Dialog();
    EXPECT_EQ(splashSize, QSize(881, 398));
    EXPECT_FALSE(dialogShown);
    // No splash remains among the top-level widgets afterwards, so it was destroyed and not just
    // hidden.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<CSplashDlg*>(w), nullptr);
    EXPECT_TRUE(dlg.isVisible());
}

// Right-clicking the dialog brings up a one-item context menu, and that item opens the about box.
TEST_F(LauncherTest, TheAboutItemOpensTheAboutBox)
{
    CEditionSelectDlg& dlg = Dialog();
    bool menuSeen = false, aboutSeen = false;
    // The handler runs once the about box is shown modally; clicking OK ends its loop so the test
    // can go on.
    WhenModal<CLauncherAboutDlg>([&](CLauncherAboutDlg* about) {
        aboutSeen = true;
        EXPECT_EQ(about->windowTitle(), "About Soft");
        EXPECT_EQ(Child<QLabel>(about, "version")->text(), "Version:Soft-V2.3");
        EXPECT_FALSE(Child<QLabel>(about, "second")->text().isEmpty());
        QPushButton* ok = Child<QPushButton>(about, "ok");
        EXPECT_EQ(ok->text(), "OK");
        ok->click();
    });
    // With zero delay this runs only once an event loop turns, which happens while the popup is
    // shown; if no popup is active it returns and menuSeen stays false.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menuSeen = true;
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().first()->text(), QString::fromUtf8("关于 Korvex"));
        QAction* about = menu->actions().first();
        menu->close();
        about->trigger();
    });
    // A synthetic mouse context-menu event at local (20, 20), with its global point mapped from
    // the dialog.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), dlg.mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(&dlg, &event);
    EXPECT_TRUE(menuSeen);
    EXPECT_TRUE(aboutSeen);
    EXPECT_EQ(m_app->m_strAboutText.size(), 4);
    // m_ui collected no message boxes along the way.
    EXPECT_TRUE(m_ui->boxes().isEmpty());
}
