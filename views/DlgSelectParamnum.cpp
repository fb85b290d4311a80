/*
 * Lets the engineer pick the parameter a watched slot shows, from a tree of the profile's page
 * groups. ChooseSlotParameter resolves the slot, presets the code, name and range fields, and runs
 * the dialog modally. Its first show calls OnInitDialog, which loads the texts and fills the tree.
 * A left-button release on the tree's viewport goes through eventFilter to OnClickTree, which
 * updates the fields and the picked code and clears m_bNoSelection; OK refuses while that flag is
 * set. Once the dialog is accepted, the slot watches the picked code.
 */
#include "views/DlgSelectParamnum.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "engine/CatalogueModel.h"
#include "platform/Crt.h"
#include "platform/DialogUnits.h"
#include "engine/ValueHelpers.h"
#include "engine/KorvexView.h"
#include "shell/PageCode.h"
#include "platform/UserInteraction.h"
#include "engine/WatchedSlots.h"

namespace {
// Item data role that holds a child's row in its group's table, or GROUP_ROOT for a group item, so
// that a click can tell the two apart.
constexpr int ROW_ROLE = Qt::UserRole;
constexpr int GROUP_ROOT = -1;
} // namespace

// Places the controls at fixed dialog-unit positions but leaves their texts empty; OnInitDialog
// fills them later, because the opener presets m_strCode, m_strName and m_strRange after
// construction and before exec.
CDlgSelectParamnum::CDlgSelectParamnum(const ViewContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_context(context)
{
    setObjectName(QStringLiteral("selectParam"));
    setWindowTitle(QStringLiteral("选择波形的参数号"));
    const DialogUnits du(this);
    setFixedSize(du.px(186), du.py(243));

    auto label = [this, &du](int x, int y, int width) {
        auto* l = new QLabel(this);
        l->setGeometry(du.rect(x, y, width, 9));
        return l;
    };
    auto edit = [this](const char* name, const QRect& r) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(r);
        e->setReadOnly(true);  // they show the choice; typing chooses nothing
        return e;
    };
    m_lblCode = label(10, 10, 60);
    m_editCode = edit("code", du.rect(7, 20, 55, 14));
    m_lblName = label(75, 10, 100);
    m_editName = edit("name", du.rect(72, 20, 107, 14));
    m_lblRange = label(13, 36, 160);
    m_editRange = edit("range", du.rect(7, 47, 172, 14));
    m_lblSelect = label(13, 66, 160);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tree"));
    m_tree->setGeometry(du.rect(7, 77, 172, 140));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(true);
    m_tree->setExpandsOnDoubleClick(true);
    // The filter sits on the viewport because mouse events in the tree arrive there, in the
    // viewport coordinates that itemAt expects.
    m_tree->viewport()->installEventFilter(this);

    m_btnOk = new QPushButton(this);
    m_btnOk->setObjectName(QStringLiteral("ok"));
    m_btnOk->setGeometry(du.rect(29, 222, 50, 14));
    m_btnOk->setDefault(true);
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    m_btnCancel->setGeometry(du.rect(108, 222, 50, 14));
    m_btnCancel->setAutoDefault(false);
    connect(m_btnOk, &QPushButton::clicked, this, &CDlgSelectParamnum::OnBtnOk);
    connect(m_btnCancel, &QPushButton::clicked, this, &CDlgSelectParamnum::OnBtnCancel);
}

void CDlgSelectParamnum::showEvent(QShowEvent* event)
{
    // Only the first show initialises, so hiding and showing the dialog again keeps the tree and
    // the fields as they are.
    if (!m_bInitialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

bool CDlgSelectParamnum::OnInitDialog()
{
    m_bInitialised = true;
    const UiTextTable& t = m_context.Texts();
    setWindowTitle(t.m_strSelParamText[0]);
    m_strCodeLabel = t.m_strSelParamText[1];
    m_strNameLabel = t.m_strSelParamText[2];
    m_strRangeLabel = t.m_strSelParamText[3];
    m_strSelectLabel = t.m_strSelParamText[4];
    m_btnOk->setText(t.m_strSelParamText[5]);
    m_btnCancel->setText(t.m_strSelParamText[6]);
    UpdateData(false);
    // Clearing first keeps a repeated call from adding each group twice.
    m_tree->clear();
    const ParameterTables& tables = m_context.tables;
    // The groups the edition has pages for (a group with working tables but
    // no page is not offered).
    for (int g : m_context.Profile().listPages)
        if (tables.hasGroup(g))
            AddGroupToTree(PageTitle(t, g), tables.rowCount(g), tables.workN(g));
    return true;
}

void CDlgSelectParamnum::AddGroupToTree(const QString& title, int nRowCount, const QString* table)
{
    auto* root = new QTreeWidgetItem(m_tree, QStringList{title});
    root->setData(0, ROW_ROLE, GROUP_ROOT);
    // The count is clamped to 0..WORK_TABLE_ROWS, so a negative count adds no children and a
    // larger one stops at the table's size.
    const int rows = qBound(0, nRowCount, WORK_TABLE_ROWS);
    for (int r = 0; r < rows; ++r) {
        auto* child = new QTreeWidgetItem(root, QStringList{ParamCell(table, r, PCOL_CODE) + QLatin1Char('-') +
                                                            ParamCell(table, r, PCOL_NAME)});
        child->setData(0, ROW_ROLE, r);
    }
}

void CDlgSelectParamnum::UpdateData(bool bSave)
{
    if (bSave)
        return;  // the fields only display
    m_lblCode->setText(m_strCodeLabel);
    m_lblName->setText(m_strNameLabel);
    m_lblRange->setText(m_strRangeLabel);
    m_lblSelect->setText(m_strSelectLabel);
    m_editCode->setText(m_strCode);
    m_editName->setText(m_strName);
    m_editRange->setText(m_strRange);
}

bool CDlgSelectParamnum::OnItemLabel(QTreeWidgetItem* item, const QPoint& pos) const
{
    const QRect rect = m_tree->visualItemRect(item);
    // The label ends 8 pixels past the text, and a click further right on the same row misses it;
    // for example, with text 100 px wide in a row that starts at x = 20, clicks up to x = 128 hit.
    const int textWidth = m_tree->fontMetrics().horizontalAdvance(item->text(0)) + 8;
    return rect.contains(pos) && pos.x() <= rect.left() + textWidth;
}

void CDlgSelectParamnum::OnClickTree(const QPoint& pos)
{
    // The flag is set again before any test, so a click on empty space, beside a label, on a group
    // root or on a text without '-' leaves OK refusing, even after an earlier good pick.
    m_bNoSelection = 1;
    QTreeWidgetItem* item = m_tree->itemAt(pos);
    if (!item || !OnItemLabel(item, pos))
        return;
    m_tree->setCurrentItem(item);
    if (item->data(0, ROW_ROLE).toInt() == GROUP_ROOT)
        return;
    const QString text = item->text(0);
    if (!text.contains(QLatin1Char('-')))
        return;
    // The code is taken as the first six characters of the item's "code-name" text, as in "P01.02"
    // from "P01.02-…".
    const QString code = text.left(6);
    // Only the dialog's fields follow the click; the slot changes on OK.
    const ParameterTables& tables = m_context.tables;
    // Name and range come from the normal-set catalogue row found by register, not from the tree
    // item's text.
    const int seq = RegisterToIndex(tables, CodeToRegister(code));
    m_strPickedCode = code;
    m_strCode = code;
    m_strName = tables.allCell(tables.allParamsN(), seq, PCOL_NAME);
    m_strRange = tables.allCell(tables.allParamsN(), seq, PCOL_RANGE);
    UpdateData(false);
    m_tree->setCurrentItem(item);
    m_bNoSelection = 0;
}

void CDlgSelectParamnum::OnBtnOk()
{
    // Nothing has been picked since the last click: a box asks for a child item, and focus goes
    // back to the tree so the user can pick one.
    if (m_bNoSelection == 1) {
        const UiTextTable& t = m_context.Texts();
        ShowMessageBox(t.m_strMsgSelectChild, t.m_strCapInfo, MB_OK | MB_ICONINFORMATION);
        m_tree->setFocus();
        return;
    }
    accept();
}

QString CDlgSelectParamnum::ChooseSlotParameter(const ViewContext& context, WatchedSlots& watched, int nSlot)
{
    // An out-of-range slot returns an empty text at once, which the caller treats like a cancel.
    if (nSlot < 0 || nSlot >= watched.Count())
        return QString();
    const ParameterTables& tables = context.tables;
    const BOOL bHighSpeed = context.Frame().m_bHighSpeed;
    const FullScaleIndexes indexes = context.engine.ScaleIndexes();
    // The slot is resolved again for its current code before its sequence number is read below.
    ResolveWatchSlot(watched, nSlot, watched.m_strCode[nSlot], tables, bHighSpeed, indexes);
    // The dialog lives on the stack and runs modally; its fields are preset before exec so that
    // the first show displays them.
    CDlgSelectParamnum dlg(context);
    dlg.m_strCode = watched.m_strCode[nSlot];
    // The names of the normal set, whichever set is in use.
    const int seq = crt::atoi(watched.m_strSeq[nSlot]);
    dlg.m_strName = tables.allCell(tables.allParamsN(), seq, PCOL_NAME);
    dlg.m_strRange = tables.allCell(tables.allParamsN(), seq, PCOL_RANGE);
    if (dlg.exec() != QDialog::Accepted)
        return QString();
    watched.Watch(nSlot, dlg.ChosenCode(), tables, bHighSpeed, indexes);
    return dlg.ChosenCode();
}

void CDlgSelectParamnum::OnBtnCancel()
{
    reject();
}

bool CDlgSelectParamnum::eventFilter(QObject* watched, QEvent* event)
{
    // Only left-button releases on the viewport are acted on, and every event is still passed on,
    // so the tree's own selection and expansion work as usual.
    if (watched == m_tree->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton)
            OnClickTree(mouse->position().toPoint());
    }
    return QDialog::eventFilter(watched, event);
}
