/*
 * Installs itself as the responder on construction and puts the previous one back on destruction.
 * Boxes are answered from the queued answers first, then by the handler, then by default: Yes for
 * yes/no boxes, OK otherwise.
 */
#include "tests/support/ScriptedUserInteraction.h"

#include <QScopedValueRollback>

ScriptedUserInteraction::ScriptedUserInteraction()
    : m_previous(UserInteraction::install(this))
{
}

ScriptedUserInteraction::~ScriptedUserInteraction()
{
    UserInteraction::install(m_previous);
}

int ScriptedUserInteraction::messageBox(const QString& text, const QString& caption, unsigned style)
{
    // nBoxesUnder takes the count before this box raises it, and the box is appended only once
    // answered, so a box opened from inside the handler is recorded before it.
    RecordedBox box{text, caption, style, 0, m_nBoxesUp};
    // Up until it is answered: a handler that runs the event loop meanwhile
    // may see another box come on top.
    const QScopedValueRollback<int> up(m_nBoxesUp, m_nBoxesUp + 1);
    if (!m_answers.isEmpty())
        box.answer = m_answers.takeFirst();
    else if (m_handler)
        box.answer = m_handler(box);
    else
        box.answer = ((style & MB_TYPEMASK) == MB_YESNO || (style & MB_TYPEMASK) == MB_YESNOCANCEL)
                         ? IDYES
                         : IDOK;
    m_boxes.append(box);
    return box.answer;
}

QString ScriptedUserInteraction::fileDialog(const FileDialogRequest& request)
{
    m_fileRequests.append(request);
    return m_files.isEmpty() ? QString() : m_files.takeFirst();
}

void ScriptedUserInteraction::clear()
{
    m_boxes.clear();
    m_fileRequests.clear();
    m_answers.clear();
    m_files.clear();
}
