/*
 * A frameless splash popup sized exactly to the splash bitmap, and the time it stays, read from
 * the environment.
 */
#include "launcher/SplashDlg.h"

#include <QLabel>

#include "launcher/LauncherResource.h"

CSplashDlg::CSplashDlg(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    const QPixmap picture = LoadLauncherBitmap(IDB_SPLASH);
    auto* label = new QLabel(this);
    label->setPixmap(picture);
    label->setGeometry(0, 0, picture.width(), picture.height());
    // If the bitmap cannot be loaded the picture is null, so the dialog is zero by zero.
    setFixedSize(picture.size());
}

int CSplashDlg::DisplayTime()
{
    constexpr int kDefaultMs = 2000;
    const QByteArray value = qgetenv("KORVEX_SPLASH_MS").trimmed();
    if (value.isEmpty())
        return kDefaultMs;
    bool ok = false;
    const int ms = value.toInt(&ok);
    // For example "1500" gives 1500, "0" gives 0, and "abc" or "-5" gives the default 2000.
    return ok && ms >= 0 ? ms : kDefaultMs;
}
