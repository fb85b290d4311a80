#pragma once
// The user of a benchmark: every box the engine raises (a write confirmed, a
// download's end) is answered with its first button at once, unseen, so
// that boxes neither hold the line nor fill the benchmark's output. The
// text of each box is kept, in order.
#include <QStringList>

#include "platform/UserInteraction.h"

class QuietUser : public UserInteraction
{
public:
    QuietUser()
        : m_previous(UserInteraction::install(this))
    {
    }
    ~QuietUser() override { UserInteraction::install(m_previous); }
    QuietUser(const QuietUser&) = delete;
    QuietUser& operator=(const QuietUser&) = delete;

    int messageBox(const QString& text, const QString&, unsigned style) override
    {
        shown.append(text);
        const unsigned buttons = style & MB_TYPEMASK;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? int(IDYES) : int(IDOK);
    }
    QString fileDialog(const FileDialogRequest&) override { return {}; }

    QStringList shown;

private:
    UserInteraction* m_previous;
};
