#pragma once
// The programs' message boxes and file dialogs: Qt's modal dialogs, parented
// to the active window.
#include "platform/UserInteraction.h"

class QtUserInteraction : public UserInteraction
{
public:
    int messageBox(const QString& text, const QString& caption, unsigned style) override;
    QString fileDialog(const FileDialogRequest& request) override;
};
