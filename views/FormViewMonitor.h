#pragma once
// The waveform monitor page: four chosen drive parameters (channels) drawn
// as curves against time, each as a percentage of the parameter's full
// scale. The engineer starts, stops and clears the recording, sets the width
// of the time window, picks each channel's parameter, each curve's colour,
// and hides or shows each curve.
//
// While it records, the page has the engine read the four channels between
// the ordinary poll blocks, and samples their display values every 100 ms.
#include <QColor>
#include <QElapsedTimer>
#include <QString>

#include "engine/WatchedSlots.h"
#include "platform/TimerSet.h"
#include "shell/View.h"
#include "views/ViewContext.h"

class CChartControl;
class CKorvexView;
class CMyCtrlList;
class CSpinButton;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSlider;
class QTableWidgetItem;

// Timers of the monitor, all running between Start and Stop only.
enum MonitorPageTimer : int {
    TIMER_MON_PLOT = 0,     // 100 ms: one sample per curve
    TIMER_MON_POLL = 1,     // 100 ms: the channels to the engine
    TIMER_MON_LIST = 2,     // 100 ms: time axis, channel values
    TIMER_MON_RESOLVE = 3,  // 2000 ms: channels resolved again from their codes
};

class CFormViewMonitor : public CView
{
    Q_OBJECT
public:
    CFormViewMonitor(CPageDoc* document, const ViewContext& context, QWidget* parent = nullptr);
    ~CFormViewMonitor() override;

    void OnInitialUpdate() override;

    // The channel list: values and percentages from the value tables, then
    // codes, names, ranges and values into the rows.
    void RefreshChannelList();
    void UpdateChannelValues();
    // Data exchange: the span text from the edit (true) or into it (false).
    void UpdateData(bool bSaveAndValidate);

    // ---- Handlers ----
    void OnStart();
    void OnStop();
    void OnClear();
    void OnDeltaposSpinSpan(int delta);
    void OnChangeEditSpan();
    void OnHScroll();
    void OnItemchangedList(QTableWidgetItem* item);
    void OnBtnChannel(int channel);
    void OnChannelPick(int channel);
    void OnChooseColor(int curve);
    void OnTimer(int id);
    // The chart's axis moved by other means than the page's: the
    // percentage axis goes back to -100 to 100 %.
    void OnChartEvent27();
    void ChooseChannelParameter(int channel);

    void PlotSamples();
    void UpdateTimeAxis();
    void ApplyCurveVisibility();
    bool IsRecording() const;

    // ---- Controls ----
    CChartControl* m_chart = nullptr;  // 1113
    QGroupBox* m_grpWave = nullptr;    // 1249
    QGroupBox* m_grpSpan = nullptr;    // 1250
    QSlider* m_slider = nullptr;       // 1116
    QLineEdit* m_editSpan = nullptr;   // 1032
    CSpinButton* m_spinSpan = nullptr; // 1117
    QPushButton* m_btnStart = nullptr; // 1115
    QPushButton* m_btnStop = nullptr;  // 1074
    QPushButton* m_btnClear = nullptr; // 1118
    CMyCtrlList* m_list = nullptr;     // 1075
    QPushButton* m_btnChoose[MONITOR_SLOTS] = {};
    QPushButton* m_btnColor[MONITOR_SLOTS] = {};
    QLineEdit* m_editSwatch[MONITOR_SLOTS] = {};

    // ---- Members ----
    // The four channels: the parameters watched and, resolved, what they are.
    WatchedSlots m_channels{MONITOR_SLOTS, WatchedSlots::WITH_FULL_SCALE};
    QList<QString>& m_strChanCode = m_channels.m_strCode;
    QList<QString>& m_strChanName = m_channels.m_strName;
    QList<QString>& m_strChanRange = m_channels.m_strRange;
    QList<QString>& m_strChanValue = m_channels.m_strValue;
    QList<QString>& m_strChanFullScale = m_channels.m_strFullScale;
    QList<QString>& m_strChanSeq = m_channels.m_strSeq;
    QList<double>& m_dChanPercent = m_channels.m_dPercent;
    QString m_strXSpan = QStringLiteral("1.0");
    QString m_strPickedCode;
    QColor m_crCurve[MONITOR_SLOTS] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 0, 255),
                                       QColor(0, 255, 0)};
    int m_nSelChannel = 0;
    quint32 m_dwStartTick = 0;
    int m_nElapsedMs = 0;
    int m_nElapsedBase = 0;
    BOOL m_bCurveVisible[MONITOR_SLOTS] = {1, 1, 1, 1};
    TimerSet m_timers;

protected:
    // The millisecond count the curves are drawn against.
    virtual quint32 TickCount() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void InitChannelList();
    void FitChannelColumns();
    void CreateChannelControls();
    void PlaceChannelControls();
    // The channels' parameters and registers into the engine.
    void HandChannelsToEngine();
    // Every channel resolved again for its code.
    void ResolveChannels();
    double Span() const;
    void ShowSwatchColour(int curve);

    const ViewContext m_context;
    QElapsedTimer m_clock;  // the page's millisecond count
    QScrollArea* m_scroll = nullptr;
    QWidget* m_form = nullptr;
    bool m_bFillingList = false;
};
