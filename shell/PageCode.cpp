/*
 * Maps page codes to the edition's pages and their titles: group pages use codes 0 to 18, block
 * pages use the base plus their group, and the monitor and control panel have codes of their own.
 * The tree, the tabs and the documents all go through these functions.
 */
#include "shell/PageCode.h"

#include "engine/EditionProfile.h"
#include "engine/UiTextTable.h"

QList<int> EditionPages(const EditionProfile& profile)
{
    // Tree order starts with the profile's list pages as given; for blockPages {3, 7} the next
    // codes are PAGE_BLOCK_BASE + 3 and then PAGE_BLOCK_BASE + 7.
    QList<int> pages = profile.listPages;
    for (int g : profile.blockPages)
        pages.append(PAGE_BLOCK_BASE + g);
    if (profile.bMonitorPage)
        pages.append(PAGE_MONITOR);
    if (profile.bControlPage)
        pages.append(PAGE_CONTROL);
    return pages;
}

bool HasPage(const EditionProfile& profile, int code)
{
    if (IsGroupPage(code))
        return profile.listPages.contains(code);
    if (IsBlockPage(code))
        return profile.blockPages.contains(code - PAGE_BLOCK_BASE);
    if (code == PAGE_MONITOR)
        return profile.bMonitorPage;
    if (code == PAGE_CONTROL)
        return profile.bControlPage;
    // Any code outside the four kinds belongs to no edition.
    return false;
}

bool IsGroupPage(int code)
{
    return code >= 0 && code <= 18;
}

bool IsBlockPage(int code)
{
    // The base itself is excluded, so a block page's group runs from 1 to 18.
    return code > PAGE_BLOCK_BASE && code <= PAGE_BLOCK_BASE + 18;
}

QString PageTitle(const UiTextTable& t, int code)
{
    const QString* groups[] = {&t.m_strTitleP00, &t.m_strTitleP01, &t.m_strTitleP02, &t.m_strTitleP03,
                               &t.m_strTitleP04, &t.m_strTitleP05, &t.m_strTitleP06, &t.m_strTitleP07,
                               &t.m_strTitleP08, &t.m_strTitleP09, &t.m_strTitleP10, &t.m_strTitleP11,
                               &t.m_strTitleP12, &t.m_strTitleP13, &t.m_strTitleP14, &t.m_strTitleP15,
                               &t.m_strTitleP16, &t.m_strTitleP17, &t.m_strTitleP18};
    if (IsGroupPage(code))
        return *groups[code];
    switch (code) {
    case PAGE_BLOCK_BASE + 1: return t.m_strTitleBlock01;
    case PAGE_BLOCK_BASE + 2: return t.m_strTitleBlock02;
    case PAGE_BLOCK_BASE + 3: return t.m_strTitleBlock03;
    case PAGE_BLOCK_BASE + 7: return t.m_strTitleBlock07;
    case PAGE_BLOCK_BASE + 8: return t.m_strTitleBlock08;
    case PAGE_BLOCK_BASE + 9: return t.m_strTitleBlock09;
    case PAGE_BLOCK_BASE + 13: return t.m_strTitleBlock13;
    case PAGE_BLOCK_BASE + 15: return t.m_strTitleBlock15;
    case PAGE_BLOCK_BASE + 16: return t.m_strTitleBlock16;
    case PAGE_BLOCK_BASE + 17: return t.m_strTitleBlock17;
    case PAGE_BLOCK_BASE + 18: return t.m_strTitleBlock18;
    case PAGE_MONITOR: return t.m_strTitleMonitor;
    case PAGE_CONTROL: return t.m_strTitleControl;
    // Block codes without a case here, and unknown codes, get an empty title.
    default: return QString();
    }
}
