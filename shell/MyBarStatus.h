#pragma once
// The main window's status bar: the message pane, the link lamp and the
// link, fault and clock panes.
#include <QLabel>
#include <QStatusBar>

struct MainFrameState;

class CMyBarStatus : public QStatusBar
{
    Q_OBJECT
public:
    enum Pane { PaneLamp = 1, PaneLink = 2, PaneFault = 3, PaneTime = 4 };

    // The lamp shows the link state of the frame.
    explicit CMyBarStatus(const MainFrameState& frame, QWidget* parent = nullptr);

    void SetPaneText(int pane, const QString& text);
    QString GetPaneText(int pane) const;
    // The message pane's text while no menu prompt is shown; empty: none.
    void SetIdleText(const QString& text) { m_idle.setText(text); }
    QString IdleText() const { return m_idle.text(); }
    // Repaints the lamp from the main frame's link state.
    void DrawItem();
    bool LampShowsOnline() const { return m_lampOnline; }

private:
    const MainFrameState& m_frame;
    QLabel m_idle;
    QLabel m_lamp;
    QLabel m_link;
    QLabel m_fault;
    QLabel m_time;
    bool m_lampOnline = false;
};
