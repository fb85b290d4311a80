// The rows a download never writes because writing them gives the drive a
// command: decided from each catalogue row's texts for every user version
// of both editions, kept in the edition's profile, and left out of the
// download blocks the loader builds.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "compact/CompactProfile.h"
#include "engine/CatalogueModel.h"
#include "full/FullProfile.h"
#include "engine/ValueHelpers.h"
#include "platform/Crt.h"
#include "tests/engine/FakeHost.h"

namespace {

QString Cell(const ConstTable& table, int row, int column)
{
    return QString::fromUtf8(table.cell(row, column)).trimmed();
}

// Whether a row's texts say that writing it gives the drive a command:
// its option list starts with "no action" against an action, or its name
// names a reset, a clearing, the control word or an external fault, or its
// options are stop and run or the two directions.
bool NamesACommand(const ConstTable& table, int row)
{
    static const QRegularExpression noActionFirst(QStringLiteral("^0\\s*[:：]\\s*(无动作|无任何操作|不恢复)"));
    static const QRegularExpression noActionFirstEn(QStringLiteral("^0\\s*:\\s*no action"),
                                                    QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commandName(QStringLiteral("复位|清零|控制字|外部故障"));
    static const QRegularExpression runOrDirection(QStringLiteral("^(\\d+\\s*[:：]\\s*(停机|运行|正转|反转)\\s*;)+$"));
    const QString options = Cell(table, row, PCOL_DESCRIPTION);
    return noActionFirst.match(options).hasMatch() ||
           noActionFirstEn.match(Cell(table, row, PCOL_DESCRIPTION_EN)).hasMatch() ||
           commandName.match(Cell(table, row, PCOL_NAME)).hasMatch() || runOrDirection.match(options).hasMatch();
}

// Rows whose texts read like a command but which hold a setting, by name.
const QSet<QString> kSettingsNamedLikeCommands = {
    QStringLiteral("自动复位次数设置"),  // how many times the drive resets a trip by itself
    QStringLiteral("自动复位延时"),      // and how long it waits first
    QStringLiteral("变频器的禁止端子故障复位功能选择"),  // whether the inhibit terminal resets a trip
    QStringLiteral("键盘硬件解除密码是否恢复默认参数"),  // what removing the user code by hardware does later
    QStringLiteral("串口通讯控制字使能"),  // whether the drive listens to the control word at all
    QStringLiteral("运转方向设定"),        // the motor's direction of rotation
};

bool IsCommandRow(const ConstTable& table, int row)
{
    return NamesACommand(table, row) && !kSettingsNamedLikeCommands.contains(Cell(table, row, PCOL_NAME));
}

// The rows of a group table that the catalogue's download blocks span.
QList<bool> WrittenRows(const ConstTable& table)
{
    QList<bool> written(table.rows, false);
    int left = 0;
    for (int r = 0; r < table.rows; ++r) {
        const QString block = Cell(table, r, PCOL_WRITE_BLOCK);
        if (!block.isEmpty())
            left = crt::atoi(block);
        if (left > 0) {
            written[r] = true;
            --left;
        }
    }
    return written;
}

struct Edition
{
    const char* name;
    EditionProfile (*profile)();
};

const Edition kEditions[] = {{"full", &FullProfile}, {"compact", &CompactProfile}};

} // namespace

// Every row that a download block of any user version spans and whose
// texts name a command is in the edition's list, and the list names
// nothing else: a new version's command row cannot slip into a download.
TEST(CommandRows, TheEditionsListHoldsEveryRowADownloadWouldGiveACommandWith)
{
    for (const Edition& e : kEditions) {
        SCOPED_TRACE(e.name);
        const EditionProfile profile = e.profile();
        ASSERT_FALSE(profile.commandRegisters.isEmpty());
        QSet<int> seen;
        for (const UserVersion& version : profile.versions) {
            SCOPED_TRACE(version.text.toStdString());
            for (const GroupCatalogue& group : version.groups) {
                const ConstTable& table = group.normal;
                if (!table.exists())
                    continue;
                const QList<bool> written = WrittenRows(table);
                for (int r = 0; r < table.rows; ++r) {
                    if (!written[r])
                        continue;
                    const int reg = CodeToRegister(Cell(table, r, PCOL_CODE));
                    const bool command = IsCommandRow(table, r);
                    EXPECT_EQ(profile.IsCommandRegister(reg), command)
                        << qPrintable(Cell(table, r, PCOL_CODE)) << " " << qPrintable(Cell(table, r, PCOL_NAME_EN));
                    if (command)
                        seen.insert(reg);
                }
            }
        }
        // Each register of the list is a command row some download would write.
        for (int reg : profile.commandRegisters)
            EXPECT_TRUE(seen.contains(reg)) << reg;
    }
}

// The loader's download blocks are the catalogue's, less the command rows:
// every other row they spanned is written, at its own register and running
// number, and no command row is.
TEST(CommandRows, TheDownloadBlocksLeaveOutTheCommandRowsAndNothingElse)
{
    for (const Edition& e : kEditions) {
        const EditionProfile profile = e.profile();
        for (const UserVersion& version : profile.versions) {
            SCOPED_TRACE(std::string(e.name) + " " + version.text.toStdString());
            FakeHost host;
            host.app.m_strUserVersion = version.text;
            host.app.m_strLanguage = QStringLiteral("English");
            CKorvexView engine(&host, profile);
            engine.OnInitialUpdate();
            engine.OnCreate();
            const ParameterTables& tables = engine.Tables();

            QSet<int> expected;
            for (const GroupCatalogue& group : version.groups) {
                const QList<bool> written = WrittenRows(group.normal);
                for (int r = 0; r < written.size(); ++r) {
                    const int reg = CodeToRegister(Cell(group.normal, r, PCOL_CODE));
                    if (written[r] && !profile.IsCommandRegister(reg))
                        expected.insert(reg);
                }
            }
            QSet<int> blocks;
            for (int b = 0; b < engine.WriteBlockCount(); ++b) {
                const RegisterBlock& block = engine.WriteBlock(b);
                ASSERT_GT(block.nCount, 0) << b;
                for (int i = 0; i < block.nCount; ++i) {
                    const int reg = block.nRegister + i;
                    EXPECT_FALSE(profile.IsCommandRegister(reg)) << reg;
                    EXPECT_EQ(CodeToRegister(ParamCell(tables.allParamsN(), block.nSeq + i, PCOL_CODE)), reg) << reg;
                    EXPECT_FALSE(blocks.contains(reg)) << "written twice: " << reg;
                    blocks.insert(reg);
                }
            }
            EXPECT_EQ(blocks, expected);
        }
    }
}
