#include "launcher/LauncherResource.h"

// The pictures are compiled into this library; make sure they are registered
// (outside any namespace, as the resource initialiser is a global function).
static void initResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(launcher);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

QString pathOf(int id)
{
    switch (id) {
    case IDR_MAINFRAME: return QStringLiteral(":/launcher/icon.png");
    case IDB_BANNER: return QStringLiteral(":/launcher/banner.png");
    case IDB_SPLASH: return QStringLiteral(":/launcher/splash.png");
    default: return QString();
    }
}

} // namespace

QString LoadLauncherString(int id)
{
    switch (id) {
    case IDS_ABOUTBOX: return QStringLiteral("关于 Korvex");
    default: return QString();
    }
}

QPixmap LoadLauncherBitmap(int id)
{
    initResources();
    const QString path = pathOf(id);
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

QIcon LoadLauncherIcon(int id)
{
    const QPixmap pixmap = LoadLauncherBitmap(id);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}
