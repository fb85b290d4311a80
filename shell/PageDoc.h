#pragma once
// The document of a page holds no data: it gives the page its title (the tab
// text) and its page code.
#include <QString>

class UiTextTable;

class CPageDoc
{
public:
    explicit CPageDoc(int pageCode);
    virtual ~CPageDoc() = default;

    // Sets the title from the UI texts; false only when the page has no
    // title to show.
    virtual bool OnNewDocument(const UiTextTable& texts);

    int GetPageCode() const { return m_nPageCode; }
    QString GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }

private:
    int m_nPageCode;
    QString m_strTitle;
};
