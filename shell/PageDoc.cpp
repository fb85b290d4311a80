/*
 * Stores a page's code and, when the document is created, its title from the UI texts.
 */
#include "shell/PageDoc.h"

#include "shell/PageCode.h"

CPageDoc::CPageDoc(int pageCode)
    : m_nPageCode(pageCode)
{
}

bool CPageDoc::OnNewDocument(const UiTextTable& texts)
{
    m_strTitle = PageTitle(texts, m_nPageCode);
    return true;
}
