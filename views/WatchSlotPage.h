#pragma once
// A page with watched-parameter slots that the choose-parameter dialog
// fills: the waveform monitor (its curve channels) and the control panel
// (its watched rows). The page names the slot being chosen before it opens
// the dialog; on OK the dialog stores the chosen code in that slot, has the
// slot resolved and asks the page to show its slots again.
#include <QString>

class CWatchSlotPage
{
public:
    virtual ~CWatchSlotPage() = default;

    // The slot being chosen (the monitor's m_nSelChannel, the panel's m_nSelSlot).
    virtual int SelectedSlot() const = 0;
    // Stores the chosen code: the page's m_strPickedCode and the slot's code
    // (m_strChanCode or m_strSlotCode).
    virtual void SetSlotCode(int nSlot, const QString& code) = 0;
    // Shows the slots again: data exchange to the controls and the list
    // refresh (RefreshChannelList or RefreshSlotList).
    virtual void RefreshSlots() = 0;
};
