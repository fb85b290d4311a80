#pragma once
// The navigation tree, which is also the page registry: for every page
// whether it is open and which frame shows it. A mouse press on a page's
// label opens the page or brings it to the front.
#include <QTreeWidget>

class CChildFrame;
class CKorvexApp;
class CMainFrame;

class CMyCtrlTree : public QTreeWidget
{
    Q_OBJECT
public:
    // The registry of the application's pages, which open in the main frame.
    CMyCtrlTree(CKorvexApp& app, CMainFrame& frame, QWidget* parent = nullptr);
    ~CMyCtrlTree() override;

    // Builds the four roots and the 32 page nodes from the UI texts.
    void BuildTree();

    // Opens the page (or activates it when open), as a click on its label.
    void OpenPage(int pageCode);
    // Closes an open page; does nothing for a closed one.
    void ClosePage(int pageCode);

    bool IsPageOpen(int pageCode) const;
    CChildFrame* PageFrame(int pageCode) const;  // nullptr unless open
    void SetPageOpen(int pageCode, bool open, CChildFrame* frame);
    bool AnyPageOpen() const;

    // The tree node of a page (tests and the start-up).
    QTreeWidgetItem* PageItem(int pageCode) const;

    QString m_strLastLabel;
    CChildFrame* m_pListFrame[19] = {};
    int m_bListOpen[19] = {};
    CChildFrame* m_pBlockFrame[19] = {};
    int m_bBlockOpen[19] = {};
    CChildFrame* m_pMonitorFrame = nullptr;
    CChildFrame* m_pControlFrame = nullptr;
    int m_bMonitorOpen = 0;
    int m_bControlOpen = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    CKorvexApp& m_app;
    CMainFrame& m_frame;

    CChildFrame** FrameSlot(int pageCode);
    int* FlagSlot(int pageCode);
    bool OnItemLabel(QTreeWidgetItem* item, const QPoint& pos) const;
};
