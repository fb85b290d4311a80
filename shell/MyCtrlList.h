#pragma once
// A report list for values that timers rewrite while shown: it paints
// through an off-screen buffer on a white background and never flickers.
#include <QTableWidget>

class CMyCtrlList : public QTableWidget
{
    Q_OBJECT
public:
    explicit CMyCtrlList(QWidget* parent = nullptr);

    // Sets the text of a cell, creating the item when needed.
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
};
