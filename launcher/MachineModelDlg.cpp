/*
 * Shows a read-only table of the drive models of the series chosen in the selection dialog and
 * writes the chosen model back to it. The constructor lays out the table and two buttons, then
 * OnInitDialog sets the headings and fills the rows from the table ForProduct returns for the
 * selection dialog's m_strProduct. OK looks that table up again, copies the model code of the last
 * selected row into the selection dialog and the row's index into the application, then pushes the
 * members into the selection dialog's controls; Cancel only rejects.
 */
#include "launcher/MachineModelDlg.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include "platform/DialogUnits.h"
#include "launcher/EditionSelectDlg.h"
#include "launcher/LauncherApp.h"
#include "launcher/LauncherModelTable.h"

namespace {
// Column widths of the list, pixels.
constexpr int kColumnWidth[LauncherModelTable::COLUMNS] = {45, 135, 45, 68, 68, 76};
}

CMachineModelDlg::CMachineModelDlg(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    const DialogUnits du(this);
    setFixedSize(du.size(244, 197));

    m_list = new QTableWidget(this);
    m_list->setObjectName(QStringLiteral("models"));
    m_list->setGeometry(du.rect(7, 7, 230, 165));

    m_btnOK = new QPushButton(this);
    m_btnOK->setObjectName(QStringLiteral("ok"));
    m_btnOK->setDefault(true);
    m_btnCancel = new QPushButton(this);
    m_btnCancel->setObjectName(QStringLiteral("cancel"));
    m_btnCancel->setAutoDefault(false);
    // The button height is the style's preferred height, or 14 vertical units if that is taller;
    // both buttons share it.
    const int buttonHeight = qMax(m_btnOK->sizeHint().height(), du.py(14));
    m_btnOK->setGeometry(du.px(39), du.py(176), du.px(50), buttonHeight);
    m_btnCancel->setGeometry(du.px(114), du.py(176), du.px(50), buttonHeight);

    // OK goes through OnOK so the selection is stored before the dialog closes; OnOK calls accept
    // itself.
    connect(m_btnOK, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    OnInitDialog();
}

void CMachineModelDlg::OnInitDialog()
{
    // Report list: whole rows, grid lines, several rows may be selected,
    // the selection stays visible without focus.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected; OnOK lets the last selected one decide.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(true);
    m_list->setWordWrap(false);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_list->horizontalHeader()->setHighlightSections(false);
    m_list->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    CLauncherApp* app = LauncherApp();
    // The texts are replaced with English every time, whatever language was chosen, so entries 0
    // to 8 always exist for the lookups below.
    app->m_strModelDlgText = {
        QStringLiteral("Machine model"), QStringLiteral("OK"), QStringLiteral("Cancel"),
        QStringLiteral("Num"), QStringLiteral("Model"), QStringLiteral("Size"),
        QStringLiteral("Voltage"), QStringLiteral("Current"), QStringLiteral("Power"),
    };
    const QStringList& text = app->m_strModelDlgText;
    setWindowTitle(text[0]);
    m_btnOK->setText(text[1]);
    m_btnCancel->setText(text[2]);
    m_list->setColumnCount(LauncherModelTable::COLUMNS);
    // mid(3, COLUMNS) takes the six headings that follow the caption, OK and Cancel.
    m_list->setHorizontalHeaderLabels(text.mid(3, LauncherModelTable::COLUMNS));
    for (int c = 0; c < LauncherModelTable::COLUMNS; ++c)
        m_list->setColumnWidth(c, kColumnWidth[c]);

    const CEditionSelectDlg* main = app->m_pMainDlg;
    // With no selection dialog, or a product not beginning with "610" or "600", the list stays
    // empty.
    const LauncherModelTable* models = main ? LauncherModelTable::ForProduct(main->m_strProduct) : nullptr;
    if (models) {
        m_list->setRowCount(models->rows);
        for (int r = 0; r < models->rows; ++r) {
            for (int c = 0; c < LauncherModelTable::COLUMNS; ++c) {
                auto* item = new QTableWidgetItem(models->cell(r, c));
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
                m_list->setItem(r, c, item);
            }
        }
    }
    // The list opens without a selection; the current choice is not marked.
    m_list->clearSelection();
    // Clearing the selection alone can leave a current row with the focus mark; a null current
    // item leaves none.
    m_list->setCurrentItem(nullptr);
}

void CMachineModelDlg::OnOK()
{
    CLauncherApp* app = LauncherApp();
    CEditionSelectDlg* main = app->m_pMainDlg;
    const LauncherModelTable* models = main ? LauncherModelTable::ForProduct(main->m_strProduct) : nullptr;
    if (main && models) {
        // Several selected rows: the last of them decides.
        const int rows = qMin(m_list->rowCount(), models->rows);
        for (int r = 0; r < rows; ++r) {
            // If no row is selected, the selection dialog's model code and the application's row
            // index both keep their earlier values.
            if (m_list->selectionModel()->isRowSelected(r, QModelIndex())) {
                main->m_strMachineModel = models->cell(r, LauncherModelTable::COL_MODEL);
                app->m_nMachineModel = r;
            }
        }
        // false copies the members into the controls, so the selection dialog shows the new model
        // code; this runs even when nothing was selected.
        main->UpdateData(false);
    }
    // The dialog closes as accepted even when there was no table to choose from.
    accept();
}
