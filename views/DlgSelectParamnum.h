#pragma once
// The dialog in which the engineer picks the parameter of one watched slot
// of the waveform monitor or the control panel: every group of the loaded
// catalogue as a tree, and above it the code, name and range of the
// parameter last clicked. OK gives the chosen code to the page that opened
// the dialog, which then watches it in the slot; Cancel leaves the slot as
// it was.
#include <QDialog>
#include <QString>

#include "engine/EngineTypes.h"
#include "views/ViewContext.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class WatchedSlots;

class CDlgSelectParamnum : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgSelectParamnum(const ViewContext& context, QWidget* parent = nullptr);

    bool OnInitDialog();
    // Adds a group as a root with one child per row of its table.
    void AddGroupToTree(const QString& title, int nRowCount, const QString* table);
    // A mouse click at a point of the tree (viewport coordinates).
    void OnClickTree(const QPoint& pos);
    void OnBtnOk();
    void OnBtnCancel();
    void UpdateData(bool bSave);

    // The code of the parameter chosen (after OK).
    QString ChosenCode() const { return m_strPickedCode; }

    // Lets the engineer choose the parameter slot nSlot watches: the slot is
    // resolved again for its code, the dialog opens preset with it, and on
    // OK the slot watches the chosen parameter. Returns the chosen code, or
    // an empty text when the dialog was cancelled.
    static QString ChooseSlotParameter(const ViewContext& context, WatchedSlots& watched, int nSlot);

    BOOL m_bNoSelection = 1;
    QTreeWidget* m_tree;        // 1154
    QPushButton* m_btnOk;       // 1155
    QPushButton* m_btnCancel;   // 1156
    QString m_strCode;          // 1151
    QString m_strName;          // 1152
    QString m_strRange;         // 1153
    QString m_strCodeLabel;     // 1251
    QString m_strSelectLabel;   // 1254
    QString m_strNameLabel;     // 1252
    QString m_strRangeLabel;    // 1253
    // The code of the parameter last clicked; it is the choice on OK only.
    QString m_strPickedCode;

    QLabel* m_lblCode;
    QLabel* m_lblName;
    QLabel* m_lblRange;
    QLabel* m_lblSelect;
    QLineEdit* m_editCode;
    QLineEdit* m_editName;
    QLineEdit* m_editRange;

protected:
    // The dialog initialises when it first shows, after the opener has
    // preset the code, name and range.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a point lies on an item's label (not beside it, not on the
    // expand button).
    bool OnItemLabel(QTreeWidgetItem* item, const QPoint& pos) const;

    const ViewContext m_context;
    bool m_bInitialised = false;
};
