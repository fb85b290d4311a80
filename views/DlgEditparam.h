#pragma once
// The dialog in which one parameter of a group page is changed: it shows the
// parameter's code, name, range, default and current value, takes a typed
// value (with a spin) or an entry of the parameter's option list, checks it,
// and then either posts the write to the engine (online) or stores the value
// in the value tables and refreshes the pages (offline).
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "engine/EngineTypes.h"
#include "views/ViewContext.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class CSpinButton;

class CDlgEditparam : public QDialog
{
    Q_OBJECT
public:
    explicit CDlgEditparam(const ViewContext& context, QWidget* parent = nullptr);

    // Edits row nRow of a working table whose values stand in the group's
    // raw and display tables; returns when the dialog has closed. shown
    // hears of the dialog once it is set up, and of nullptr when it has
    // closed.
    static void EditParameter(const ViewContext& context, const QString* work, const QString* raw,
                              const QString* display, int nRow,
                              const std::function<void(QDialog*)>& shown = nullptr);

    // The option texts of a description cut at every ";".
    static QStringList SplitOptionText(const QString& text);
    // The integer after the first "~" of a range text, or at its start.
    static int ParseRangeMax(const QString& range);
    // Whether a text is a plain decimal number (sign, digits, one point).
    static bool IsNumberText(const QString& text);

    bool OnInitDialog();
    void OnBtnOk();
    void OnBtnApply();
    void OnBtnCancel();
    // The spin moved by iDelta positions (up is -1).
    void OnDeltaposSpinValue(int iDelta);

    void ApplyParameterEdit();
    void WriteParameterOnline();
    void StoreParameterOffline();
    void StoreOfflineValue(const QString& strDisplay, const QString& strRaw);
    void FormatScaledValue(int nScale, int nRaw);
    // Data exchange: bSave reads the value from its control, otherwise every
    // control shows its member.
    void UpdateData(bool bSave);

    // The register value of the typed text, when the text is a number that
    // fits the register; refuses with a message otherwise.
    bool CheckTypedValue(const QString& strKept);
    // The typed value times the scale, cut toward zero (no range check).
    int TypedRawValue() const;

    QString m_strChangeMode;
    QString m_strUnit;
    QString m_strOptions;
    int m_nOptionMax = 0;
    BOOL m_bEnumerated = 0;
    int m_nOptionIndex = 0;
    QString m_strMax;
    QString m_strMin;
    int m_nMaxRaw = 0;
    int m_nMinRaw = 0;
    BOOL m_bOutOfRange = 0;
    QString m_strRawValue;
    QPushButton* m_btnOk;      // 1010
    QPushButton* m_btnCancel;  // 1001
    QPushButton* m_btnApply;   // 1011
    QString m_strDefault;
    QString m_strValue;
    QString m_strCode;
    QString m_strRange;
    QString m_strName;
    QString m_strDefaultLabel;
    QString m_strCodeLabel;
    QString m_strRangeLabel;

    // The parameter this dialog edits: every write it posts carries them.
    int m_nParamNumber = 0;
    int m_nParamScale = 0;

    QLabel* m_lblCode;          // 1238
    QLineEdit* m_editCode;      // 1002
    QLabel* m_lblRange;         // 1239
    QLineEdit* m_editRange;     // 1003
    QLabel* m_lblDefault;       // 1240
    QLineEdit* m_editDefault;   // 1004
    QLabel* m_lblName;          // 1009
    QLineEdit* m_editValue;     // 1007
    CSpinButton* m_spinValue;   // 1006
    QComboBox* m_comboOptions;  // 1008

protected:
    // Keeps to the characters of a number in the value field.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A refusal box: the spin lets go first so that it does not repeat.
    void ShowRefusal(const QString& text);
    bool IsReadOnly() const;
    // Whether the value now in the dialog passed every check, so that OK or
    // Apply writes or stores it.
    bool HasValueToWrite() const;
    bool IsSigned() const;

    const ViewContext m_context;
    bool m_bInitialised = false;
};
