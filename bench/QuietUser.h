#pragma once
// The user of a benchmark: every box the engine raises (a write confirmed, a
// download's end) is answered with its first button at once, unseen, so
// that boxes neither hold the line nor fill the benchmark's output.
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

    int messageBox(const QString&, const QString&, unsigned style) override
    {
        const unsigned buttons = style & MB_TYPEMASK;
        return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? int(IDYES) : int(IDOK);
    }
    QString fileDialog(const FileDialogRequest&) override { return {}; }

private:
    UserInteraction* m_previous;
};
