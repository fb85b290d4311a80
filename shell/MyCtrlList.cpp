/*
 * A read-only table with single-row selection, a white viewport, no grid and no row header;
 * helpers write and read cells by row and column and create items as needed.
 */
#include "shell/MyCtrlList.h"

#include <QHeaderView>

CMyCtrlList::CMyCtrlList(QWidget* parent)
    : QTableWidget(parent)
{
    // Qt paints widgets through a back buffer; a white, opaque viewport
    // means nothing is erased between paints.
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(pal);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setShowGrid(false);
}

void CMyCtrlList::SetItemText(int row, int column, const QString& text)
{
    QTableWidgetItem* it = item(row, column);
    if (!it) {
        it = new QTableWidgetItem(text);
        setItem(row, column, it);
    } else if (it->text() != text) {
        it->setText(text);
    }
}

QString CMyCtrlList::GetItemText(int row, int column) const
{
    const QTableWidgetItem* it = item(row, column);
    // A cell that was never written reads as an empty string.
    return it ? it->text() : QString();
}
