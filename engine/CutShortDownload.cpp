/*
 * Builds the notice for a download that ended early, joining sentences from the UI text table with
 * CRLF line breaks.
 */
#include "engine/CutShortDownload.h"

#include <QStringList>

#include "engine/UiTextTable.h"

QString FileLineRange::Describe(const UiTextTable& texts) const
{
    // A single line uses the one-line template, which takes only the first code.
    if (nFirst == nLast)
        return texts.m_strMsgDownloadLine.arg(nFirst).arg(strFirstCode);
    return texts.m_strMsgDownloadLines.arg(nFirst).arg(nLast).arg(strFirstCode, strLastCode);
}

QString CutShortDownload::Describe(const UiTextTable& texts) const
{
    QStringList sentences{texts.m_strMsgDownloadCutShort};
    sentences << (confirmed.IsEmpty() ? texts.m_strMsgDownloadNoLineHeld
                                      : texts.m_strMsgDownloadLinesHeld.arg(confirmed.Describe(texts)));
    if (pending.IsEmpty()) {
        sentences << (bRefused ? texts.m_strMsgDownloadApplyRefused : texts.m_strMsgDownloadApplyNotConfirmed);
    } else {
        sentences << (bRefused ? texts.m_strMsgDownloadBlockRefused : texts.m_strMsgDownloadBlockOnLine)
                         .arg(pending.Describe(texts));
        // Counts the confirmed blocks plus the pending one: with 5 blocks and 2 confirmed, block 3
        // is pending and blocks 4 and 5 were never sent.
        if (nBlocksConfirmed + 1 < nBlocks)
            sentences << texts.m_strMsgDownloadRestNotWritten;
    }
    // The confirmed range may span rows between the blocks.
    if (!confirmed.IsEmpty())
        sentences << texts.m_strMsgDownloadUnwrittenLines;
    return sentences.join(QStringLiteral("\r\n"));
}
