/*
 * Shows one parameter group as a six-column list and opens the edit dialog for a row.
 * CreateListViewMenu makes the page subclass for a group the edition profile lists. The
 * constructor lays out the list, and OnCreate fills every cell from the catalogue table
 * ChosenTable picks, which is the high-speed form only when the group follows the speed set.
 * FillList rewrites the cells with the value column taken from the display values, and
 * ChangedRowDelegate asks IsRowChanged at every paint to tint rows that differ from their default.
 * Double-click or Enter leads to EditRow, where EditTable may switch to another table or refuse
 * the edit according to the profile's selector rows.
 */
#include "views/ListViewMenu.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "engine/CatalogueModel.h"
#include "engine/KorvexView.h"
#include "engine/ParameterTables.h"
#include "views/DlgEditparam.h"
#include "shell/MyCtrlList.h"

namespace {

constexpr int COLUMN_COUNT = 6;
// Starting pixel widths for the six columns; the last section is not stretched.
constexpr int COLUMN_WIDTH[COLUMN_COUNT] = {100, 180, 140, 140, 140, 140};
// The catalogue column each list column shows (the value column aside).
constexpr int COLUMN_SOURCE[COLUMN_COUNT] = {PCOL_CODE, PCOL_NAME, PCOL_DEFAULT, PCOL_DEFAULT, PCOL_UNIT,
                                             PCOL_CHANGE_MODE};
// At creation this column shows the default, like column 2; FillList replaces it with the display
// value.
constexpr int VALUE_COLUMN = 3;

// Paints a row light red while its value differs from its default, read at
// every paint as the list's custom draw does.
class ChangedRowDelegate : public QStyledItemDelegate
{
public:
    ChangedRowDelegate(const CListViewMenu* page, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_page(page)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The colour is decided at each paint from live data, so after values change the list
        // needs only a repaint, not new items.
        option->backgroundBrush = m_page->IsRowChanged(index.row()) ? QColor::fromRgb(CListViewMenu::CHANGED_ROW_COLOUR)
                                                                    : QColor(Qt::white);
    }

private:
    const CListViewMenu* m_page;
};

} // namespace

CListViewMenu::CListViewMenu(int nGroup, CPageDoc* document, const ViewContext& context, QWidget* parent)
    : CView(document, parent)
    , m_context(context)
    , m_nGroup(nGroup)
    , m_pList(new CMyCtrlList(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pList);
    // The list is configured and filled once, during construction.
    OnCreate();
}

CListViewMenu* CreateListViewMenu(int nGroup, CPageDoc* document, const ViewContext& context)
{
    // Only the edition's own group pages.
    if (!context.Profile().listPages.contains(nGroup))
        return nullptr;
    // A group the profile lists but that falls outside 0 to 18 also gets no page.
    switch (nGroup) {
    case 0: return new CListViewMenu00(document, context);
    case 1: return new CListViewMenu01(document, context);
    case 2: return new CListViewMenu02(document, context);
    case 3: return new CListViewMenu03(document, context);
    case 4: return new CListViewMenu04(document, context);
    case 5: return new CListViewMenu05(document, context);
    case 6: return new CListViewMenu06(document, context);
    case 7: return new CListViewMenu07(document, context);
    case 8: return new CListViewMenu08(document, context);
    case 9: return new CListViewMenu09(document, context);
    case 10: return new CListViewMenu10(document, context);
    case 11: return new CListViewMenu11(document, context);
    case 12: return new CListViewMenu12(document, context);
    case 13: return new CListViewMenu13(document, context);
    case 14: return new CListViewMenu14(document, context);
    case 15: return new CListViewMenu15(document, context);
    case 16: return new CListViewMenu16(document, context);
    case 17: return new CListViewMenu17(document, context);
    case 18: return new CListViewMenu18(document, context);
    default: return nullptr;
    }
}

bool CListViewMenu::FollowsSpeedSet(const EditionProfile& profile, int nGroup, Handler handler)
{
    return profile.ListFollowsSpeedSet(nGroup, static_cast<ListPageHandler>(handler));
}

const QString* CListViewMenu::ChosenTable(const EditionProfile& profile, const ParameterTables& tables,
                                          bool bHighSpeed, int nGroup, Handler handler)
{
    // A group the tables do not hold yields null, which OnCreate turns into an empty list.
    if (!tables.hasGroup(nGroup))
        return nullptr;
    // Example: a group that follows the speed set for this handler shows workH when high speed is
    // on; otherwise, or when it does not follow, it shows workN.
    if (FollowsSpeedSet(profile, nGroup, handler) && bHighSpeed)
        return tables.workH(nGroup);
    return tables.workN(nGroup);
}

const QString* CListViewMenu::EditTable(const EditionProfile& profile, const ParameterTables& tables,
                                        bool bHighSpeed, int nGroup, int nRow)
{
    // Rows outside the stored rows cannot be edited.
    if (nRow < 0 || nRow >= tables.storedRows(nGroup))
        return nullptr;
    const QString* table = ChosenTable(profile, tables, bHighSpeed, nGroup, HANDLER_EDIT);
    const QString* raw = tables.raw(nGroup);
    // Each selector row for this group and row reads the raw value of its control row. A match
    // with strBasic selects workN; an empty strAlternative, or a match with it, selects workNAlt;
    // any other value refuses the edit at once. When several selectors match and none refuses, the
    // last one sets the table.
    for (const SelectorRow& s : profile.selectorRows) {
        if (s.nGroup != nGroup || s.nRow != nRow || s.nControlRow < 0 || s.nControlRow >= WORK_TABLE_ROWS)
            continue;
        const QString& level = raw[s.nControlRow];
        if (level == s.strBasic)
            table = tables.workN(nGroup);
        else if (s.strAlternative.isEmpty() || level == s.strAlternative)
            table = tables.workNAlt(nGroup);
        else
            return nullptr;
    }
    // A form the loaded user version does not have opens nothing.
    if (table && ParamCell(table, nRow, PCOL_CODE).isEmpty())
        return nullptr;
    return table;
}

const QString* CListViewMenu::ChosenTable(Handler handler) const
{
    return ChosenTable(m_context.Profile(), m_context.tables, m_context.IsHighSpeed(), m_nGroup, handler);
}

int CListViewMenu::RowCount() const
{
    // Capped by both the group's rows and the list's rows, so FillList and EditRow stay within the
    // table and the created items.
    return qMin(m_context.tables.rowCount(m_nGroup), m_pList->rowCount());
}

int CListViewMenu::OnCreate()
{
    CMyCtrlList* list = m_pList;
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setShowGrid(true);
    list->setWordWrap(false);
    list->setItemDelegate(new ChangedRowDelegate(this, list));
    list->horizontalHeader()->setStretchLastSection(false);
    list->horizontalHeader()->setHighlightSections(false);
    list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);

    const UiTextTable& texts = m_context.Texts();
    list->setColumnCount(COLUMN_COUNT);
    QStringList headings;
    for (int c = 0; c < COLUMN_COUNT; ++c)
        headings << texts.m_strColumn[c];
    list->setHorizontalHeaderLabels(headings);
    for (int c = 0; c < COLUMN_COUNT; ++c)
        list->setColumnWidth(c, COLUMN_WIDTH[c]);

    const QString* table = ChosenTable(HANDLER_CREATE);
    // With no table the list gets no rows, and FillList leaves it that way.
    const int rows = table ? m_context.tables.rowCount(m_nGroup) : 0;
    list->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < COLUMN_COUNT; ++c)
            list->setItem(r, c, new QTableWidgetItem(ParamCell(table, r, COLUMN_SOURCE[c])));

    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double-click outside any item passes -1, which EditRow rejects.
        OnDblclk(index.isValid() ? index.row() : -1);
    });
    list->installEventFilter(this);
    return 0;
}

void CListViewMenu::FillList()
{
    const QString* table = ChosenTable(HANDLER_FILL);
    if (!table)
        return;
    const QString* display = m_context.tables.display(m_nGroup);
    const int rows = RowCount();
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < COLUMN_COUNT; ++c)
            if (c != VALUE_COLUMN)
                m_pList->SetItemText(r, c, ParamCell(table, r, COLUMN_SOURCE[c]));
        m_pList->SetItemText(r, VALUE_COLUMN, display[r]);
    }
    // When the loaded user version masks this group's first value, row 0 shows 0 whatever its
    // display value is.
    const UserVersion* version = m_context.Profile().FindVersion(m_context.App().m_strUserVersion);
    if (version && version->nMaskedFirstValueGroup == m_nGroup && rows > 0)
        m_pList->SetItemText(0, VALUE_COLUMN, QStringLiteral("0"));
    // The colours follow the values: repaint what is shown.
    m_pList->viewport()->update();
}

bool CListViewMenu::IsRowChanged(int nRow) const
{
    const ParameterTables& tables = m_context.tables;
    // Rows past the stored rows are never tinted.
    if (nRow < 0 || nRow >= tables.storedRows(m_nGroup))
        return false;
    const QString* table = ChosenTable(HANDLER_DRAW);
    // An exact text comparison of the display value with the default cell of the table chosen for
    // drawing.
    return tables.display(m_nGroup)[nRow] != ParamCell(table, nRow, PCOL_DEFAULT);
}

void CListViewMenu::EditRow(int nRow)
{
    ParameterTables& tables = m_context.tables;
    if (nRow < 0 || nRow >= RowCount())
        return;
    const QString* table = EditTable(m_context.Profile(), tables, m_context.IsHighSpeed(), m_nGroup, nRow);
    if (!table)
        return;
    // The dialog works on the group's raw and display value arrays for this row, and each dialog
    // it shows is announced through EditDialogShown.
    CDlgEditparam::EditParameter(m_context, table, tables.raw(m_nGroup), tables.display(m_nGroup), nRow,
                                 [this](QDialog* dialog) { Q_EMIT EditDialogShown(dialog); });
}

void CListViewMenu::OnDblclk(int nRow)
{
    EditRow(nRow);
}

void CListViewMenu::OnKeyDown(int nKey)
{
    if (nKey != Qt::Key_Return && nKey != Qt::Key_Enter)
        return;
    // Starting at -1 means Enter with nothing selected edits nothing; otherwise the highest
    // selected row is edited.
    int last = -1;
    const QModelIndexList selected = m_pList->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected)
        last = qMax(last, index.row());
    EditRow(last);
}

bool CListViewMenu::eventFilter(QObject* watched, QEvent* event)
{
    // Return and Enter open the editor before the list handles the key itself.
    if (watched == m_pList && event->type() == QEvent::KeyPress)
        OnKeyDown(static_cast<QKeyEvent*>(event)->key());
    // Every key then gets the list's own handling.
    return CView::eventFilter(watched, event);
}
