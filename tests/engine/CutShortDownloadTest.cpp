// What the user reads of a download cut short: the sentences chosen by how
// far it got, and the lines named as the user counts them, in both
// languages of the full edition.
#include <gtest/gtest.h>

#include "engine/CutShortDownload.h"
#include "engine/UiTextTable.h"
#include "full/FullUiTexts.h"

namespace {

// Builds a separate text table for each call from the full edition's texts in the given language,
// so every case reads only the sentences of its own language.
UiTextTable Texts(const char* language)
{
    UiTextTable t;
    t.LoadUiTexts(FullUiTexts(), QString::fromUtf8(language));
    return t;
}

} // namespace

TEST(CutShortDownload, SaysHowFarTheDownloadGot)
{
    const FileLineRange first{1, 23, QStringLiteral("P00.01"), QStringLiteral("P00.23")};
    const FileLineRange single{25, 25, QStringLiteral("P01.01"), QStringLiteral("P01.01")};
    const struct
    {
        const char* what;
        const char* language;
        // The cases set different values here, and the sentences change with them: a block on its
        // way, a block refused, an unanswered apply word.
        CutShortDownload cut;
        QStringList sentences;
    } cases[] = {
        {"the first block on its way", "English", {5, 0, {}, first, false},
         {"The download did not finish; nothing was saved in the drive.",
          "The drive confirmed no line of the file.",
          "The block with lines 1 to 23 (P00.01 to P00.23) was on its way when the download stopped: the drive may "
          "or may not have taken it.",
          "The lines after it were not written."}},
        {"the last block, of one line, refused", "English", {2, 1, first, single, true},
         {"The download did not finish; nothing was saved in the drive.",
          "The drive holds lines 1 to 23 (P00.01 to P00.23) of the file.",
          "The drive refused the block with line 25 (P01.01).",
          "Lines that a download never writes (measured values and commands) keep the drive's own values."}},
        {"the apply word unanswered", "English", {1, 1, single, {}, false},
         {"The download did not finish; nothing was saved in the drive.",
          "The drive holds line 25 (P01.01) of the file.",
          "The drive did not confirm the apply word that makes it take over the new values.",
          "Lines that a download never writes (measured values and commands) keep the drive's own values."}},
        {"in Chinese", "中文", {5, 1, first, single, false},
         {"参数下载没有完成，变频器中没有保存任何参数。", "变频器已收到文件的第 1 至 23 行（P00.01 至 P00.23）。",
          "下载停止时，含第 25 行（P01.01）的数据块正在发送，变频器可能已收到，也可能没有收到。",
          "其后各行没有写入。", "下载从不写入的行（实际值和命令）保持变频器原有的值。"}},
    };
    // Each case checks the complete text in one language. The fourth case repeats the ranges of
    // the second in Chinese, but with other values, so it expects five sentences.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Describe separates its sentences with CRLF. Splitting on CRLF compares sentence by
        // sentence, so a missing, extra or reordered sentence shows up as a list difference.
        EXPECT_EQ(c.cut.Describe(Texts(c.language)).split(QStringLiteral("\r\n")), c.sentences);
    }
}
