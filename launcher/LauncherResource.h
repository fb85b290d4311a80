#pragma once
// Resource ids of the launcher and the pictures behind them.
#include <QIcon>
#include <QPixmap>
#include <QString>

enum LauncherResourceId : int {
    IDS_ABOUTBOX = 101,    // text of the about item
    IDR_MAINFRAME = 128,   // program icon
    IDB_BANNER = 129,      // banner of the selection dialog, 472 x 285
    IDB_SPLASH = 134,      // splash picture, 881 x 398
};

// Command id of the about item.
constexpr unsigned IDM_ABOUTBOX = 0x0010;

// Text of string resource id (empty when there is none).
QString LoadLauncherString(int id);
// Picture of bitmap or icon resource id (null when there is none).
QPixmap LoadLauncherBitmap(int id);
QIcon LoadLauncherIcon(int id);
