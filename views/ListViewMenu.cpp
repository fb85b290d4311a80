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
constexpr int COLUMN_WIDTH[COLUMN_COUNT] = {100, 180, 140, 140, 140, 140};
// The catalogue column each list column shows (the value column aside).
constexpr int COLUMN_SOURCE[COLUMN_COUNT] = {PCOL_CODE, PCOL_NAME, PCOL_DEFAULT, PCOL_DEFAULT, PCOL_UNIT,
                                             PCOL_CHANGE_MODE};
constexpr int VALUE_COLUMN = 3;

constexpr int ALL_HANDLERS = CListViewMenu::HANDLER_CREATE | CListViewMenu::HANDLER_FILL |
                             CListViewMenu::HANDLER_DRAW | CListViewMenu::HANDLER_EDIT;

// Which handlers of each group's page follow the speed set.
constexpr int SPEED_SET_HANDLERS[GROUP_COUNT] = {
    ALL_HANDLERS,                   // P00
    ALL_HANDLERS,                   // P01
    CListViewMenu::HANDLER_CREATE,  // P02
    ALL_HANDLERS,                   // P03
    ALL_HANDLERS,                   // P04
    CListViewMenu::HANDLER_CREATE | CListViewMenu::HANDLER_FILL | CListViewMenu::HANDLER_DRAW,  // P05
    ALL_HANDLERS,                   // P06
    0,                              // P07
    0,                              // P08
    0,                              // P09
    0,                              // P10
    ALL_HANDLERS,                   // P11
    0,                              // P12
    ALL_HANDLERS,                   // P13
    ALL_HANDLERS,                   // P14
    0,                              // P15
    0,                              // P16
    0,                              // P17
    ALL_HANDLERS,                   // P18
};

// A selector row: its edit table is named by the raw value of a level
// control of the same group ("0" the basic table, "1" the alternative one).
struct SelectorRow
{
    int nGroup;
    int nRow;
    int nControlRow;
};
constexpr SelectorRow SELECTOR_ROWS[] = {
    {8, 2, 0},   {8, 7, 0},   {8, 13, 12},                                            // P08.03, P08.08, P08.14
    {9, 1, 0},   {9, 2, 0},   {9, 3, 0},   {9, 4, 0}, {9, 5, 0}, {9, 6, 0}, {9, 7, 0},  // P09.02 .. P09.08
    {9, 9, 8},   {9, 10, 8},                                                          // P09.10, P09.11
    {9, 27, 26}, {9, 28, 26},                                                         // P09.30, P09.31
};
// P15.25 takes the hertz form only while P15.24 names the running frequency.
constexpr int SLEEP_THRESHOLD_ROW = 23;
constexpr int SLEEP_CHANNEL_ROW = 22;
const QLatin1String SLEEP_CHANNEL_RUNNING_FREQ("511");

// User versions in which P00.01 mirrors the user code: its value is not shown.
bool HidesFirstP00Value(const QString& version)
{
    return version == QLatin1String("V1.07") || version == QLatin1String("V2.00") ||
           version == QLatin1String("V2.03");
}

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
    OnCreate();
}

CListViewMenu* CreateListViewMenu(int nGroup, CPageDoc* document, const ViewContext& context)
{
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

bool CListViewMenu::FollowsSpeedSet(int nGroup, Handler handler)
{
    return nGroup >= 0 && nGroup < GROUP_COUNT && (SPEED_SET_HANDLERS[nGroup] & handler) != 0;
}

const QString* CListViewMenu::ChosenTable(const ParameterTables& tables, bool bHighSpeed, int nGroup,
                                          Handler handler)
{
    if (!tables.hasGroup(nGroup))
        return nullptr;
    if (FollowsSpeedSet(nGroup, handler) && bHighSpeed)
        return tables.workH(nGroup);
    return tables.workN(nGroup);
}

const QString* CListViewMenu::EditTable(const ParameterTables& tables, bool bHighSpeed, int nGroup, int nRow)
{
    if (nRow < 0 || nRow >= tables.storedRows(nGroup))
        return nullptr;
    const QString* table = ChosenTable(tables, bHighSpeed, nGroup, HANDLER_EDIT);
    const QString* raw = tables.raw(nGroup);
    for (const SelectorRow& s : SELECTOR_ROWS) {
        if (s.nGroup != nGroup || s.nRow != nRow)
            continue;
        const QString& level = raw[s.nControlRow];
        if (level == QLatin1String("0"))
            table = tables.workN(nGroup);
        else if (level == QLatin1String("1"))
            table = tables.workNAlt(nGroup);
        else
            return nullptr;
    }
    if (nGroup == 15 && nRow == SLEEP_THRESHOLD_ROW)
        table = raw[SLEEP_CHANNEL_ROW] == SLEEP_CHANNEL_RUNNING_FREQ ? tables.workN(15) : tables.workNAlt(15);
    // A form the loaded user version does not have opens nothing.
    if (table && ParamCell(table, nRow, PCOL_CODE).isEmpty())
        return nullptr;
    return table;
}

const QString* CListViewMenu::ChosenTable(Handler handler) const
{
    return ChosenTable(m_context.tables, m_context.IsHighSpeed(), m_nGroup, handler);
}

int CListViewMenu::RowCount() const
{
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
    const int rows = table ? m_context.tables.rowCount(m_nGroup) : 0;
    list->setRowCount(rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < COLUMN_COUNT; ++c)
            list->setItem(r, c, new QTableWidgetItem(ParamCell(table, r, COLUMN_SOURCE[c])));

    connect(list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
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
    if (m_nGroup == 0 && rows > 0 && HidesFirstP00Value(m_context.App().m_strUserVersion))
        m_pList->SetItemText(0, VALUE_COLUMN, QStringLiteral("0"));
    // The colours follow the values: repaint what is shown.
    m_pList->viewport()->update();
}

bool CListViewMenu::IsRowChanged(int nRow) const
{
    const ParameterTables& tables = m_context.tables;
    if (nRow < 0 || nRow >= tables.storedRows(m_nGroup))
        return false;
    const QString* table = ChosenTable(HANDLER_DRAW);
    return tables.display(m_nGroup)[nRow] != ParamCell(table, nRow, PCOL_DEFAULT);
}

void CListViewMenu::EditRow(int nRow)
{
    ParameterTables& tables = m_context.tables;
    if (nRow < 0 || nRow >= RowCount())
        return;
    const QString* table = EditTable(tables, m_context.IsHighSpeed(), m_nGroup, nRow);
    if (!table)
        return;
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
    int last = -1;
    const QModelIndexList selected = m_pList->selectionModel()->selectedRows();
    for (const QModelIndex& index : selected)
        last = qMax(last, index.row());
    EditRow(last);
}

bool CListViewMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pList && event->type() == QEvent::KeyPress)
        OnKeyDown(static_cast<QKeyEvent*>(event)->key());
    // Every key then gets the list's own handling.
    return CView::eventFilter(watched, event);
}
