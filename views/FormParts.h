#pragma once
// Pieces the form pages (control panel, monitor) build alike.
#include <QString>
#include <QStringList>

class CMyCtrlList;
class QKeyEvent;
class QScrollArea;
class QWidget;

namespace FormParts {

// The page's form inside a frameless scroll area that fills the page, so
// that nothing is cut off when the page is smaller than the form. Returns
// the form; *scroll receives the scroll area.
QWidget* BuildScrollingForm(QWidget* page, const QString& formName, QScrollArea** scroll);

// A list of fixed rows and columns without scroll bars, in grid lines, each
// row as high as the list's font needs. Returns the row height.
int SetUpFixedList(CMyCtrlList* list, const QStringList& headers, int rows);

// Whether a key typed into an edit that takes an unsigned decimal number
// (digits and one point) is to be refused; current is the edit's text.
// Keys that type nothing (backspace, arrows) pass.
bool RefusesUnsignedDecimalKey(const QKeyEvent* key, const QString& current);

} // namespace FormParts
