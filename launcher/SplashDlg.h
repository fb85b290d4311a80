#pragma once
// The splash picture shown before the selection dialog: a frameless popup
// filled by the splash bitmap.
#include <QDialog>

class CSplashDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CSplashDlg(QWidget* parent = nullptr);

    // How long the splash stands, in milliseconds: 2000, or what the
    // environment variable KORVEX_SPLASH_MS says (0: no splash).
    static int DisplayTime();
};
