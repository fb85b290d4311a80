#pragma once
// Every message box and file dialog of the programs goes through here. The
// programs install the Qt implementation (QtUserInteraction); tests install a
// scripted responder that records each box and answers it.
#include <QString>
#include <QStringList>

// Box styles: one button set, optionally one icon, optionally a default.
enum MessageBoxStyle : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
    MB_TYPEMASK = 0xF,
    MB_ICONMASK = 0xF0,
};

// Answers.
enum MessageBoxAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct FileDialogRequest
{
    bool save = false;
    QString title;
    QString fileName;     // proposed name, may be empty
    QString directory;    // start directory, may be empty
    QString filter;       // Qt filter text, e.g. "Text files (*.txt);;All files (*)"
    QString defaultSuffix;
};

class UserInteraction
{
public:
    virtual ~UserInteraction() = default;

    // Shows a modal box; an empty caption shows the application's name.
    virtual int messageBox(const QString& text, const QString& caption, unsigned style) = 0;
    // The chosen path, or an empty string when the user cancelled.
    virtual QString fileDialog(const FileDialogRequest& request) = 0;

    // The installed implementation. Until one is installed, boxes go to the
    // standard error output and answer with their first button.
    static UserInteraction& instance();
    // Installs ui (not owned; nullptr restores the fallback) and returns the
    // previous one.
    static UserInteraction* install(UserInteraction* ui);

    // Caption of boxes that name none.
    static void setApplicationName(const QString& name);
    static QString applicationName();
};

// Shorthands for the installed implementation.
int ShowMessageBox(const QString& text, const QString& caption = QString(), unsigned style = MB_OK);
QString ShowFileDialog(const FileDialogRequest& request);
