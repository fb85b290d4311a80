/*
 * Holds the process-wide installed implementation, a fallback used while none is installed, and
 * the default caption. The Show shorthands go through instance() on each call, so they follow
 * install calls made at any time.
 */
#include "platform/UserInteraction.h"

#include <cstdio>

namespace {

class FallbackInteraction : public UserInteraction
{
public:
    int messageBox(const QString& text, const QString& caption, unsigned style) override
    {
        // The fallback prints the box and answers as if the first button were taken: Yes for the
        // yes/no sets, OK for all others.
        std::fprintf(stderr, "[%s] %s\n", qPrintable(caption), qPrintable(text));
        switch (style & MB_TYPEMASK) {
        case MB_YESNO:
        case MB_YESNOCANCEL:
            return IDYES;
        default:
            return IDOK;
        }
    }
    // An empty path means cancelled, so every file dialog is cancelled until an implementation is
    // installed.
    QString fileDialog(const FileDialogRequest&) override { return QString(); }
};

FallbackInteraction g_fallback;
// Not owned: the caller keeps the installed object alive until it is replaced or removed.
UserInteraction* g_current = nullptr;
QString g_appName;

} // namespace

UserInteraction& UserInteraction::instance()
{
    return g_current ? *g_current : g_fallback;
}

UserInteraction* UserInteraction::install(UserInteraction* ui)
{
    UserInteraction* previous = g_current;
    g_current = ui;
    return previous;
}

void UserInteraction::setApplicationName(const QString& name)
{
    g_appName = name;
}

QString UserInteraction::applicationName()
{
    return g_appName;
}

int ShowMessageBox(const QString& text, const QString& caption, unsigned style)
{
    // The empty-caption substitution happens here, before any implementation sees the box, so the
    // fallback gets it too.
    return UserInteraction::instance().messageBox(
        text, caption.isEmpty() ? UserInteraction::applicationName() : caption, style);
}

QString ShowFileDialog(const FileDialogRequest& request)
{
    return UserInteraction::instance().fileDialog(request);
}
