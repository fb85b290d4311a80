#pragma once
// The control panel page: the engineer takes control of the drive over the
// serial link (Enable), runs it forward or reverse, jogs it while the jog
// button is held, stops it normally or by coasting, resets a fault and sets
// the frequency. The page shows the output and set frequency, the fault code
// with its lamp, the relays and I/O terminals, and the watched parameters,
// each of which can be replaced by any catalogue parameter. Which relays,
// terminals and watched parameters, and which registers the set frequency
// is written to and read from, the edition's profile says.
//
// The page never sends a frame: every command is posted to the engine, and
// the buttons change state when the engine reports the command carried out.
// Shown values come from the whole-catalogue value tables, read on the
// page's own one-second timers.
#include <QIcon>
#include <QPointer>
#include <QString>

#include "engine/WatchedSlots.h"
#include "platform/TimerSet.h"
#include "shell/View.h"
#include "views/ViewContext.h"

class CKorvexView;
class CMyCtrlList;
class CSpinButton;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
struct EngineRequest;

// Timers of the control panel.
enum ControlPageTimer : int {
    TIMER_CTL_STATUS = 0,  // terminals, output and set frequency, fault code
    TIMER_CTL_SLOTS = 1,   // values of the watched parameters
    TIMER_CTL_LAMPS = 2,   // relay and fault lamps
};

class CFormViewControl : public CView
{
    Q_OBJECT
public:
    CFormViewControl(CPageDoc* document, const ViewContext& context, QWidget* parent = nullptr);
    ~CFormViewControl() override;

    void OnInitialUpdate() override;

    // The watched list: values from the value tables, then codes, names and
    // values into the rows.
    void RefreshSlotList();
    void UpdateSlotValues();
    // Data exchange: the edited texts into the members (true) or the
    // members into the controls (false).
    void UpdateData(bool bSaveAndValidate);

    // ---- Handlers ----
    void OnBtnEnable();
    void OnBtnDisable();
    void OnBtnForward();
    void OnBtnReverse();
    void OnJogDown();
    void OnBtnStop();
    void OnBtnCoastStop();
    void OnBtnFaultReset();
    void OnDeltaposSpinFreq(int delta);
    void OnChangeEditSetFreq();
    void OnSetfocusEditSetFreq();
    void OnKillfocusEditSetFreq(Qt::FocusReason reason);
    void OnBtnSlot(int slot);
    void OnSlotPick(int slot);
    void OnTimer(int id);
    // Opens the choose-parameter dialog for a slot.
    void ChooseSlotParameter(int slot);

    int SlotCount() const { return m_slots.Count(); }
    // Whether a press of the jog button is in effect.
    bool IsJogging() const { return m_bJogPressed; }

    // ---- Controls ----
    QGroupBox* m_grpTerminal = nullptr;  // 1225
    QGroupBox* m_grpConsole = nullptr;   // 1224
    QGroupBox* m_grpState = nullptr;     // 1244
    QPushButton* m_btnEnable = nullptr;
    QPushButton* m_btnDisable = nullptr;
    QPushButton* m_btnForward = nullptr;
    QPushButton* m_btnReverse = nullptr;
    QPushButton* m_btnJog = nullptr;
    QPushButton* m_btnStop = nullptr;
    QPushButton* m_btnCoastStop = nullptr;
    QPushButton* m_btnFaultReset = nullptr;
    QLabel* m_iconRelay1 = nullptr;  // 1219
    QLabel* m_iconRelay2 = nullptr;  // 1220 (an edition with one relay has none)
    QLabel* m_iconFault = nullptr;   // 1221
    QList<QLineEdit*> m_editRelay;     // by relay
    QList<QLineEdit*> m_editTerminal;  // by terminal, as the profile lists them
    QLineEdit* m_editOutFreq = nullptr;
    QLineEdit* m_editSetFreq = nullptr;
    QLineEdit* m_editFaultCode = nullptr;
    CSpinButton* m_spinFreq = nullptr;
    QLabel* m_lblOutFreq = nullptr;
    QLabel* m_lblSetFreq = nullptr;
    QLabel* m_lblFaultLamp = nullptr;
    QLabel* m_lblFaultCode = nullptr;
    CMyCtrlList* m_list = nullptr;
    QList<QPushButton*> m_btnSlot;  // by watched row

    // ---- Members ----
    QList<QString> m_strTerminal;
    QString m_strRelay1;
    QString m_strRelay2;
    QString m_strFaultCode = QStringLiteral("0");
    QString m_strOutFreq;
    QString m_strSetFreq;
    QString m_strFaultCodeLabel;
    QString m_strFaultLampLabel;
    QString m_strOutFreqLabel;
    QString m_strSetFreqLabel;
    // The watched rows: the parameters watched and, resolved, what they are.
    WatchedSlots m_slots;
    QList<QString>& m_strSlotCode = m_slots.m_strCode;
    QList<QString>& m_strSlotName = m_slots.m_strName;
    QList<QString>& m_strSlotValue = m_slots.m_strValue;
    QList<QString>& m_strSlotSeq = m_slots.m_strSeq;
    int m_nSelSlot = 0;
    QString m_strPickedCode;
    QIcon m_hIconLamp[4];  // open contact, closed contact, grey lamp, yellow lamp
    QString m_strSetFreqRaw;
    // The set frequency last read from the drive or written by the page:
    // what the edit shows again when a typed value is refused.
    QString m_strSetFreqInForce;
    BOOL m_bEditingFreq = 0;
    // Text typed into the set-frequency edit and not yet written.
    bool m_bFreqTyped = false;
    TimerSet m_timers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void BuildForm();
    void InitSlotList();
    void FitSlotColumns();
    void CreateSlotButtons();
    void PlaceSlotButtons();
    void UpdateTerminalStates();
    void UpdateDriveStatus();
    void UpdateLamps();
    // Shows lamp icon 0 to 3 of m_hIconLamp (its resource id goes into the
    // label's "icon" property).
    void SetLamp(QLabel* lamp, int icon);
    // The engine reports a command carried out: the buttons follow.
    void OnRequestCarriedOut(const EngineRequest& request);
    // Enabled states of forward, reverse, jog, stop and coast stop.
    void SetDriveButtons(bool forward, bool reverse, bool jog, bool stop, bool coast);
    // The panel after Enable (true) or Disable (false).
    void SetPanelEnabled(bool enabled);
    // The press of the jog button ends, for whatever reason: the drive is
    // told to stop.
    void EndJog();
    bool IsOnline() const;
    // Offline: the box and false.
    bool CheckOnline();
    // The set frequency's row of the speed set in use: scale, limits.
    bool SetFreqLimits(int* scale, int* rawMin, int* rawMax, QString* minText, QString* maxText) const;
    // Checks raw against the limits and posts it; the texts follow.
    void PostSetFreq(int raw, bool fromSpin);
    // Writes what the user typed into the set-frequency edit, once: on
    // Enter or when the user leaves the edit. A refused value writes
    // nothing, and the edit shows the value in force again.
    void CommitSetFreq();
    // The edit shows the set frequency in force; what was typed is dropped.
    void RestoreSetFreq();

    const ViewContext m_context;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_form = nullptr;
    QPointer<QWidget> m_watchedWindow;
    bool m_bJogPressed = false;
    bool m_bEnablePending = false;  // Enable waits for the drive's values
    bool m_bPanelEnabled = false;
    int m_nRelays = 0;  // relays shown, before the terminals
    // Widths of the watched list's columns (the name's is its least), and
    // of its "..." buttons.
    int m_nSlotColumnWidth[4] = {};
    int m_nSlotButtonWidth = 0;
};
