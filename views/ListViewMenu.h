#pragma once
// The list page of one parameter group: every row of the group's working
// table with its code, name, default, current value, unit and change mode;
// rows whose value differs from the default on a light red background; a
// double click or Enter opens the edit dialog for the row.
//
// Every group page of both editions is this class; the edition's profile
// says which of a group's handlers follow the high-speed set and which rows
// are selector rows, whose edit dialog takes the table a control value names.
#include <QColor>

#include "shell/View.h"
#include "views/ViewContext.h"

class CMyCtrlList;
class ParameterTables;
class QDialog;
class QString;

class CListViewMenu : public CView
{
    Q_OBJECT
public:
    // The light red of a row whose value differs from its default.
    static constexpr QRgb CHANGED_ROW_COLOUR = 0xFFFFCCCC;

    // The handlers that may follow the speed set.
    enum Handler : int {
        HANDLER_CREATE = LIST_CREATE,
        HANDLER_FILL = LIST_FILL,
        HANDLER_DRAW = LIST_DRAW,
        HANDLER_EDIT = LIST_EDIT,
    };

    CListViewMenu(int nGroup, CPageDoc* document, const ViewContext& context, QWidget* parent = nullptr);

    int Group() const { return m_nGroup; }
    CMyCtrlList* GetListCtrl() const { return m_pList; }

    // Rewrites every cell of the group's rows from the working table and the
    // display values.
    void FillList() override;
    // Opens the edit dialog for a row; -1 or a row beyond the group does nothing.
    void EditRow(int nRow);

    // Whether a handler of this group's page takes the high-speed table
    // while the high-speed set is in use.
    static bool FollowsSpeedSet(const EditionProfile& profile, int nGroup, Handler handler);
    // The working table a handler of the group uses with the speed set in use.
    static const QString* ChosenTable(const EditionProfile& profile, const ParameterTables& tables, bool bHighSpeed,
                                      int nGroup, Handler handler);
    // The table the edit dialog gets for a row (nullptr: no dialog).
    static const QString* EditTable(const EditionProfile& profile, const ParameterTables& tables, bool bHighSpeed,
                                    int nGroup, int nRow);
    // Whether the row's current value differs from its default (the text
    // compared as it stands).
    bool IsRowChanged(int nRow) const;

Q_SIGNALS:
    // The edit dialog of a row has opened (the dialog) or closed (nullptr).
    void EditDialogShown(QDialog* dialog);

protected:
    int OnCreate();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnDblclk(int nRow);
    void OnKeyDown(int nKey);
    int RowCount() const;
    const QString* ChosenTable(Handler handler) const;

    const ViewContext m_context;
    const int m_nGroup;
    CMyCtrlList* m_pList;
};

// The page class of each group.
#define KORVEX_LIST_VIEW_MENU(NN, GROUP)                                                            \
    class CListViewMenu##NN : public CListViewMenu                                                  \
    {                                                                                               \
    public:                                                                                         \
        CListViewMenu##NN(CPageDoc* document, const ViewContext& context, QWidget* parent = nullptr) \
            : CListViewMenu(GROUP, document, context, parent)                                       \
        {                                                                                           \
        }                                                                                           \
    };
KORVEX_LIST_VIEW_MENU(00, 0)
KORVEX_LIST_VIEW_MENU(01, 1)
KORVEX_LIST_VIEW_MENU(02, 2)
KORVEX_LIST_VIEW_MENU(03, 3)
KORVEX_LIST_VIEW_MENU(04, 4)
KORVEX_LIST_VIEW_MENU(05, 5)
KORVEX_LIST_VIEW_MENU(06, 6)
KORVEX_LIST_VIEW_MENU(07, 7)
KORVEX_LIST_VIEW_MENU(08, 8)
KORVEX_LIST_VIEW_MENU(09, 9)
KORVEX_LIST_VIEW_MENU(10, 10)
KORVEX_LIST_VIEW_MENU(11, 11)
KORVEX_LIST_VIEW_MENU(12, 12)
KORVEX_LIST_VIEW_MENU(13, 13)
KORVEX_LIST_VIEW_MENU(14, 14)
KORVEX_LIST_VIEW_MENU(15, 15)
KORVEX_LIST_VIEW_MENU(16, 16)
KORVEX_LIST_VIEW_MENU(17, 17)
KORVEX_LIST_VIEW_MENU(18, 18)
#undef KORVEX_LIST_VIEW_MENU

// A new page of a group, or nullptr for a group without a page in the
// edition.
CListViewMenu* CreateListViewMenu(int nGroup, CPageDoc* document, const ViewContext& context);
