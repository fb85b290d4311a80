/*
 * Helpers the form pages share: one wraps a page's form in a scroll area, one fixes a table's
 * rows, columns and row height, and one filters keys for an unsigned decimal edit. None of them
 * keeps state, and each works only on the widgets it is given.
 */
#include "views/FormParts.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include "shell/MyCtrlList.h"

namespace FormParts {

QWidget* BuildScrollingForm(QWidget* page, const QString& formName, QScrollArea** scroll)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new QScrollArea(page);
    area->setFrameShape(QFrame::NoFrame);
    // Resizable, so the form follows the page's size and scroll bars appear only when the page is
    // smaller than the form's minimum size.
    area->setWidgetResizable(true);
    layout->addWidget(area);
    // Created without a parent; setWidget hands it to the scroll area.
    auto* form = new QWidget;
    form->setObjectName(formName);
    area->setWidget(form);
    if (scroll)
        *scroll = area;
    return form;
}

int SetUpFixedList(CMyCtrlList* list, const QStringList& headers, int rows)
{
    list->setColumnCount(static_cast<int>(headers.size()));
    list->setRowCount(rows);
    list->setHorizontalHeaderLabels(headers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setShowGrid(true);
    QHeaderView* header = list->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    // Eight pixels above the font's height; a 16-pixel font, for example, gives 24-pixel rows.
    const int rowHeight = list->fontMetrics().height() + 8;
    // Lowering the minimum section size lets the default size apply even when the font is small.
    list->verticalHeader()->setMinimumSectionSize(1);
    list->verticalHeader()->setDefaultSectionSize(rowHeight);
    return rowHeight;
}

bool RefusesUnsignedDecimalKey(const QKeyEvent* key, const QString& current)
{
    const QString text = key->text();
    // Keys with no text, with several characters, or with a control character such as backspace
    // pass.
    if (text.size() != 1 || !text.at(0).isPrint())
        return false;
    const QChar c = text.at(0);
    // A point is refused only when the text already has one, so "12." refuses a second point; a
    // minus or any other character is refused.
    if (c == QLatin1Char('.'))
        return current.contains(QLatin1Char('.'));
    return !(c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace FormParts
