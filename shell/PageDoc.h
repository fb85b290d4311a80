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

// The document family, one class per page.
template <int Code>
class CPageDocOf : public CPageDoc
{
public:
    CPageDocOf() : CPageDoc(Code) {}
};

using CListViewMenuDoc00 = CPageDocOf<0>;
using CListViewMenuDoc01 = CPageDocOf<1>;
using CListViewMenuDoc02 = CPageDocOf<2>;
using CListViewMenuDoc03 = CPageDocOf<3>;
using CListViewMenuDoc04 = CPageDocOf<4>;
using CListViewMenuDoc05 = CPageDocOf<5>;
using CListViewMenuDoc06 = CPageDocOf<6>;
using CListViewMenuDoc07 = CPageDocOf<7>;
using CListViewMenuDoc08 = CPageDocOf<8>;
using CListViewMenuDoc09 = CPageDocOf<9>;
using CListViewMenuDoc10 = CPageDocOf<10>;
using CListViewMenuDoc11 = CPageDocOf<11>;
using CListViewMenuDoc12 = CPageDocOf<12>;
using CListViewMenuDoc13 = CPageDocOf<13>;
using CListViewMenuDoc14 = CPageDocOf<14>;
using CListViewMenuDoc15 = CPageDocOf<15>;
using CListViewMenuDoc16 = CPageDocOf<16>;
using CListViewMenuDoc17 = CPageDocOf<17>;
using CListViewMenuDoc18 = CPageDocOf<18>;
using CScrollViewBlockDoc01 = CPageDocOf<101>;
using CScrollViewBlockDoc02 = CPageDocOf<102>;
using CScrollViewBlockDoc03 = CPageDocOf<103>;
using CScrollViewBlockDoc07 = CPageDocOf<107>;
using CScrollViewBlockDoc08 = CPageDocOf<108>;
using CScrollViewBlockDoc09 = CPageDocOf<109>;
using CScrollViewBlockDoc13 = CPageDocOf<113>;
using CScrollViewBlockDoc15 = CPageDocOf<115>;
using CScrollViewBlockDoc16 = CPageDocOf<116>;
using CScrollViewBlockDoc17 = CPageDocOf<117>;
using CScrollViewBlockDoc18 = CPageDocOf<118>;
using CFormViewMonitorDoc = CPageDocOf<201>;
using CFormViewControlDoc = CPageDocOf<202>;
