#pragma once
// Records every message box and file dialog and answers them from a script.
// Installed for its lifetime; the previous responder comes back afterwards.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "platform/UserInteraction.h"

struct RecordedBox
{
    QString text;
    QString caption;
    unsigned style = 0;
    int answer = 0;
    // Boxes that were already up when this one came: a box shown from
    // inside another box's event loop stands on top of it.
    int nBoxesUnder = 0;
};

class ScriptedUserInteraction : public UserInteraction
{
public:
    ScriptedUserInteraction();
    ~ScriptedUserInteraction() override;

    int messageBox(const QString& text, const QString& caption, unsigned style) override;
    QString fileDialog(const FileDialogRequest& request) override;

    // Answers used in order; when they run out, a box gets its first button
    // (OK or Yes) unless a handler is set.
    void queueAnswer(int answer) { m_answers.append(answer); }
    void setHandler(std::function<int(const RecordedBox&)> handler) { m_handler = std::move(handler); }
    void queueFile(const QString& path) { m_files.append(path); }

    // The boxes in the order they were answered (a box shown on top of
    // another comes before it).
    const QList<RecordedBox>& boxes() const { return m_boxes; }
    // The texts of the boxes shown, in that order.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const RecordedBox& b : m_boxes)
            texts << b.text;
        return texts;
    }
    const QList<FileDialogRequest>& fileRequests() const { return m_fileRequests; }
    void clear();

private:
    UserInteraction* m_previous;
    QList<int> m_answers;
    QList<QString> m_files;
    std::function<int(const RecordedBox&)> m_handler;
    int m_nBoxesUp = 0;
    QList<RecordedBox> m_boxes;
    QList<FileDialogRequest> m_fileRequests;
};
