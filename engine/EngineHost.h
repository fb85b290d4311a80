#pragma once
// What the drive engine needs of the application object and the main frame.
// The full edition's shell implements this interface (its main frame and
// application object hold these members under the same names); tests
// implement it with a small fake, so the engine runs without any window.
#include <QList>
#include <QString>
#include <QStringList>

#include "engine/CatalogueModel.h"
#include "engine/EngineTypes.h"

class CKorvexView;
class UiTextTable;

// The application object's members that the engine reads.
struct AppSettings
{
    CKorvexView* m_pKorvexView = nullptr;  // set by the engine itself
    int m_nMachineModel = 0;               // drive-model row, "machine model" of choose.ini
    QString m_strUserVersion;              // "V2.09" ...
    QString m_strLanguage;                 // "中文", "Chinese", "英文", "English"
    int m_nSlotTarget = SLOT_TARGET_MONITOR;
};

// The main frame's state that the engine, the pages and the dialogs share.
struct MainFrameState
{
    BOOL m_bOnline = 0;             // link state; a sound reply from the drive sets it
    BOOL m_bPromptClosed = 0;       // 0 while a box raised from a drive reply is open
    BOOL m_bReqSaveParams = 0;      // control-word command in progress: store parameters
    BOOL m_bReqApply = 0;           // ... apply changed parameters (engine only)
    BOOL m_bReqForward = 0;         // ... run forward
    BOOL m_bReqReverse = 0;         // ... run reverse
    BOOL m_bReqJog = 0;             // ... jog (cleared by a stop to end the jog)
    BOOL m_bReqStop = 0;            // ... stop
    BOOL m_bDownloading = 0;        // a download runs
    BOOL m_bReqFaultReset = 0;      // ... fault reset
    BOOL m_bFaultResetPending = 0;  // the drive acknowledged a fault reset
    QString m_strDownloadRaw[ALL_TABLE_ROWS];  // raw texts of a download, by PCOL_SEQ
    QStringList m_strPortName;      // friendly names of the present serial ports
    QList<int> m_nPortNumber;       // their COM numbers, -1 where a port has none
    BOOL m_bPortFound = 0;          // the configured port is present
    QString m_strFaultCode;         // the drive's trip code as shown
    int m_nNodeAddress = 1;         // Modbus node address 1 to 247
    BOOL m_bPasswordAsked = 0;      // the password dialog came up since going online
    BOOL m_bHighSpeed = 0;          // the high-speed parameter set is in use
    BOOL m_bSaveOnClose = 0;        // closing waits for the save acknowledgement
    BOOL m_bSaveOnCloseDone = 0;    // ... which has arrived
    BOOL m_bSaveOnCloseRefused = 0; // ... or the drive refused the save
};

class EngineHost
{
public:
    EngineHost() = default;
    virtual ~EngineHost() = default;
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    virtual AppSettings& App() = 0;
    virtual MainFrameState& Frame() = 0;
    // The UI texts of the chosen language.
    virtual const UiTextTable& Texts() const = 0;

    // The main frame's timers (FrameTimer ids).
    virtual void SetFrameTimer(int nId, int nMilliseconds) = 0;
    virtual void KillFrameTimer(int nId) = 0;

    // The page registry: whether the page of a group (0 to 18) is open, and
    // its refill from the value tables.
    virtual bool IsListOpen(int nGroup) const = 0;
    virtual void FillList(int nGroup) = 0;

    // The fault-reset result box of the main frame.
    virtual void ShowFaultResetResult() = 0;
    // Runs the password dialog modally.
    virtual void RunPasswordDialog() = 0;
};
