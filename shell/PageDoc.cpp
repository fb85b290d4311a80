#include "shell/PageDoc.h"

#include "shell/Korvex.h"
#include "shell/PageCode.h"

CPageDoc::CPageDoc(int pageCode)
    : m_nPageCode(pageCode)
{
}

bool CPageDoc::OnNewDocument()
{
    if (CKorvexApp* app = AfxGetKorvexApp())
        m_strTitle = PageTitle(*app, m_nPageCode);
    return true;
}
