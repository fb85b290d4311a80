// Loading a user version's catalogue into the working tables: languages,
// initial values, drive models, poll and download lists, look-up indexes,
// and the values spread to the pages while running.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/CatalogueModel.h"
#include "platform/Crt.h"
#include "tests/engine/FakeHost.h"
#include "engine/ValueHelpers.h"

namespace {

class Loader : public ::testing::Test
{
protected:
    void load(const char* version, const char* language, int model = 0)
    {
        host.app.m_strUserVersion = QString::fromUtf8(version);
        host.app.m_strLanguage = QString::fromUtf8(language);
        host.app.m_nMachineModel = model;
        engine = std::make_unique<CKorvexView>(&host, FullProfile());
        engine->OnInitialUpdate();
        engine->OnCreate();
    }
    // The tables of the engine loaded last.
    ParameterTables& tables() { return engine->Tables(); }
    // Row of a group's working table.
    static QString cell(QString* table, int row, int column) { return ParamCell(table, row, column); }

    FakeHost host;
    std::unique_ptr<CKorvexView> engine;
};

TEST_F(Loader, V209InEnglish)
{
    load("V2.09", "English");
    const int expected[19] = {24, 29, 33, 28, 55, 32, 12, 15, 23, 45, 27, 16, 19, 19, 22, 30, 22, 46, 8};
    int total = 0;
    for (int g = 0; g < GROUP_COUNT; ++g) {
        EXPECT_EQ(tables().rowCount(g), expected[g]) << g;
        total += expected[g];
    }
    EXPECT_EQ(total, 505);

    // P01.02: English texts, code kept, initial values from the default.
    EXPECT_EQ(cell(tables().workN(1), 1, PCOL_CODE), QStringLiteral("P01.02"));
    EXPECT_EQ(cell(tables().workN(1), 1, PCOL_NAME), QStringLiteral("Maximum frequency"));
    EXPECT_EQ(cell(tables().workN(1), 1, PCOL_NAME), cell(tables().workN(1), 1, PCOL_NAME_EN));
    EXPECT_EQ(cell(tables().workN(1), 1, PCOL_RANGE), cell(tables().workN(1), 1, PCOL_RANGE_EN));
    EXPECT_EQ(cell(tables().workN(1), 1, PCOL_DESCRIPTION), cell(tables().workN(1), 1, PCOL_DESCRIPTION_EN));
    EXPECT_EQ(tables().display(1)[1], QStringLiteral("50.00"));
    EXPECT_EQ(tables().raw(1)[1], QStringLiteral("5000"));
    // The high-speed set scales by its own units.
    EXPECT_EQ(UnitToScale(cell(tables().workH(1), 1, PCOL_UNIT)), 10);

    // Whole-catalogue tables are the groups one after the other, by PCOL_SEQ.
    for (int k = 0; k < 505; ++k) {
        ASSERT_EQ(crt::atoi(ParamCell(tables().allParamsN(), k, PCOL_SEQ)), k);
        ASSERT_EQ(ParamCell(tables().allParamsH(), k, PCOL_CODE), ParamCell(tables().allParamsN(), k, PCOL_CODE));
    }
    EXPECT_TRUE(tables().allCell(tables().allParamsN(), 505, PCOL_CODE).isEmpty());
    EXPECT_EQ(tables().allRaw()[25], QStringLiteral("5000"));

    // Look-up indexes.
    EXPECT_EQ(engine->IndexOf(DV_MAX_FREQ), 25);
    EXPECT_EQ(ParamCell(tables().allParamsN(), engine->IndexOf(DV_SET_FREQ), PCOL_CODE), QStringLiteral("P04.01"));
    EXPECT_EQ(ParamCell(tables().allParamsN(), engine->IndexOf(DV_FAULT_CODE), PCOL_CODE), QStringLiteral("P11.16"));
    EXPECT_EQ(ParamCell(tables().allParamsN(), engine->IndexOf(DV_CONTROL_WORD), PCOL_CODE), QStringLiteral("P03.27"));
    EXPECT_EQ(ParamCell(tables().allParamsN(), engine->IndexOf(DV_MOTOR_CURRENT), PCOL_CODE), QStringLiteral("P13.07"));
    EXPECT_EQ(ParamCell(tables().allParamsN(), engine->TerminalIndex(2), PCOL_CODE), QStringLiteral("P08.17"));
    EXPECT_EQ(ParamCell(tables().allParamsN(), engine->IndexOf(DV_USER_CODE), PCOL_CODE), QStringLiteral("P10.06"));

    // Shortcuts of P00 mirror the parameter named in brackets.
    for (int k = 0; k < 24; ++k)
        EXPECT_EQ(engine->ShortcutTarget(k), CodeToRegister(cell(tables().workN(0), k, PCOL_SHORTCUT).mid(7, 6)));
    EXPECT_GT(engine->ShortcutTarget(1), 100);

    // The alternative tables are loaded, P15Alt included.
    EXPECT_EQ(cell(tables().workNAlt(9), 1, PCOL_UNIT), QStringLiteral("0.01"));
    EXPECT_FALSE(cell(tables().workNAlt(15), 23, PCOL_CODE).isEmpty());
}

TEST_F(Loader, V209ReadAndWriteBlocksCoverTheCatalogue)
{
    load("V2.09", "中文");
    EXPECT_EQ(engine->ReadBlockCount(), 34);
    // The catalogue's 43 download blocks, split around the command rows
    // (P00.17, P00.24, P02.29 to P02.31, P05.04, P05.23, P10.08, P10.23,
    // P12.14, P12.15, P13.02, P14.09, P14.18, P14.19), which are not written.
    EXPECT_EQ(engine->WriteBlockCount(), 49);
    // Read block 0 is registers 1 to 24, the restart of every poll cycle.
    EXPECT_EQ(engine->ReadBlock(0).nRegister, 1);
    EXPECT_EQ(engine->ReadBlock(0).nCount, 24);
    EXPECT_EQ(engine->ReadBlock(0).nSeq, 0);
    // The read blocks cover every row exactly once, in order.
    int seq = 0;
    for (int b = 0; b < engine->ReadBlockCount(); ++b) {
        const RegisterBlock& block = engine->ReadBlock(b);
        EXPECT_EQ(block.nSeq, seq) << b;
        EXPECT_EQ(block.nRegister, CodeToRegister(ParamCell(tables().allParamsN(), block.nSeq, PCOL_CODE)));
        EXPECT_LE(block.nCount, 55);
        seq += block.nCount;
    }
    EXPECT_EQ(seq, 505);
    // Write blocks fit a frame and stay inside the catalogue.
    for (int b = 0; b < engine->WriteBlockCount(); ++b) {
        const RegisterBlock& block = engine->WriteBlock(b);
        EXPECT_LE(2 * block.nCount + 9, 120) << b;
        EXPECT_LE(block.nSeq + block.nCount, 505) << b;
    }
    // Chinese: the Chinese names stay.
    EXPECT_NE(cell(tables().workN(1), 1, PCOL_NAME), cell(tables().workN(1), 1, PCOL_NAME_EN));
}

TEST_F(Loader, DriveModelRows)
{
    load("V2.09", "English", 30);
    for (QString* t : {tables().workN(13), tables().workH(13)}) {
        EXPECT_EQ(cell(t, 4, PCOL_CODE), QStringLiteral("P13.06"));
        EXPECT_EQ(cell(t, 4, PCOL_DEFAULT), QStringLiteral("660"));
        EXPECT_EQ(cell(t, 4, PCOL_MAX), QStringLiteral("690"));
        EXPECT_EQ(cell(t, 4, PCOL_RANGE), QStringLiteral("0V~690V"));
        // name, index and PCOL_SEQ stay the catalogue's
        EXPECT_EQ(cell(t, 4, PCOL_NAME), QStringLiteral("Motor1 rated voltage"));
        EXPECT_EQ(cell(t, 4, PCOL_INDEX), QStringLiteral("4"));
    }
    EXPECT_EQ(tables().display(13)[4], QStringLiteral("660"));
    EXPECT_EQ(tables().raw(13)[4], QStringLiteral("660"));

    load("V2.09", "English", 14);
    EXPECT_EQ(tables().display(0)[13], QStringLiteral("75.0"));
    EXPECT_EQ(tables().raw(0)[13], QStringLiteral("750"));
}

TEST_F(Loader, MachineModelOutsideTheListKeepsTheCatalogueRows)
{
    const ConstTable& p13 = FindFullCatalogue("V2.09")->normal.groups[13];
    for (int model : {51, -1, 1000}) {
        load("V2.09", "English", model);
        for (int c : {PCOL_CODE, PCOL_DEFAULT, PCOL_MAX, PCOL_UNIT})
            EXPECT_EQ(cell(tables().workN(13), 4, c), QString::fromUtf8(p13.cell(4, c))) << model;
    }
}

TEST_F(Loader, UnknownUserVersionLoadsNoCatalogue)
{
    load("V2.05", "English", 30);
    for (int g = 0; g < GROUP_COUNT; ++g)
        EXPECT_EQ(tables().rowCount(g), 0);
    EXPECT_EQ(engine->ReadBlockCount(), 0);
    EXPECT_EQ(engine->WriteBlockCount(), 0);
    EXPECT_TRUE(tables().allCell(tables().allParamsN(), 0, PCOL_CODE).isEmpty());
    EXPECT_EQ(engine->IndexOf(DV_MAX_FREQ), 0);
    // Only the drive-model rows are written.
    EXPECT_EQ(cell(tables().workN(13), 4, PCOL_CODE), QStringLiteral("P13.06"));
    EXPECT_EQ(tables().raw(13)[4], QStringLiteral("660"));
}

// A small catalogue made in the test: every group gets `rows` rows, one read
// block per group, P15Alt absent.
struct SyntheticCatalogue
{
    std::vector<std::vector<std::string>> cells;  // per table
    std::string utf8;                              // every cell's text, each ended by a zero
    std::vector<std::vector<unsigned>> cellAt;     // per table
    int rowCounts[19];
    FullCatalogueVersion version{};

    SyntheticCatalogue(const char* userVersion, int rows)
    {
        int seq = 0;
        cells.resize(2 * 19);
        for (int g = 0; g < 19; ++g) {
            rowCounts[g] = rows;
            for (int speed = 0; speed < 2; ++speed) {
                std::vector<std::string>& t = cells[speed * 19 + g];
                for (int r = 0; r < rows; ++r) {
                    char code[16];
                    std::snprintf(code, sizeof code, "P%02d.%02d", g, r + 1);
                    std::vector<std::string> row(23);
                    row[PCOL_CODE] = code;
                    row[PCOL_NAME] = "名";
                    row[PCOL_INDEX] = std::to_string(r);
                    row[PCOL_UNIT] = speed == 0 ? "0.01Hz" : "0.1Hz";
                    // A default that is not a number stays as the display text, raw 0.
                    row[PCOL_DEFAULT] = (g == 7 && r == 3) ? "Run&Stop" : "-1.50";
                    row[PCOL_MIN] = "-300.00";
                    row[PCOL_READ_BLOCK] = r == 0 ? std::to_string(rows) : "";
                    row[PCOL_WRITE_BLOCK] = r == 0 ? std::to_string(rows) : "";
                    row[PCOL_SEQ] = std::to_string(seq + r);
                    row[PCOL_CODE_EN] = code;
                    row[PCOL_NAME_EN] = "name";
                    t.insert(t.end(), row.begin(), row.end());
                }
            }
            seq += rows;
        }
        cellAt.resize(cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
            for (const std::string& s : cells[i]) {
                cellAt[i].push_back(static_cast<unsigned>(utf8.size()));
                utf8 += s;
                utf8 += '\0';
            }
        version.userVersion = userVersion;
        version.namePart = "VSYN";
        version.rowCounts = rowCounts;
        for (int g = 0; g < 19; ++g) {
            version.normal.groups[g] = ConstTable{utf8.data(), cellAt[g].data(), rows, 23};
            version.high.groups[g] = ConstTable{utf8.data(), cellAt[19 + g].data(), rows, 23};
        }
        version.normal.p08Alt = version.normal.groups[8];
        version.high.p08Alt = version.high.groups[8];
        version.normal.p09Alt = version.normal.groups[9];
        version.high.p09Alt = version.high.groups[9];
    }
};

TEST_F(Loader, SyntheticVersionWithoutP15AltAndTheOlderFaultCode)
{
    SyntheticCatalogue cat("V1.07", 12);
    host.app.m_strUserVersion = QStringLiteral("V1.07");
    host.app.m_strLanguage = QStringLiteral("Chinese");
    engine = std::make_unique<CKorvexView>(&host, FullProfile());
    const UserVersion version = FullUserVersion(cat.version);
    engine->LoadCatalogueFrom(&version, DriveModelTables{});
    EXPECT_EQ(engine->ReadBlockCount(), 19);
    EXPECT_TRUE(cell(tables().workNAlt(15), 0, PCOL_CODE).isEmpty());
    EXPECT_EQ(ParamCell(tables().allParamsN(), engine->IndexOf(DV_FAULT_CODE), PCOL_CODE), QStringLiteral("P11.10"));
    EXPECT_EQ(cell(tables().workN(2), 0, PCOL_NAME), QStringLiteral("名"));
    EXPECT_EQ(tables().raw(2)[0], QStringLiteral("-150"));
    EXPECT_EQ(tables().display(7)[3], QStringLiteral("Run&Stop"));
    EXPECT_EQ(tables().raw(7)[3], QStringLiteral("0"));
    // A parameter the version lacks (P05.27) gives index 0.
    EXPECT_EQ(engine->IndexOf(DV_RUNNING), 0);
}

TEST_F(Loader, DerivedStateAndRefresh)
{
    load("V2.09", "English");
    host.openGroups = {1, 9};
    const int p09 = engine->ReadBlock(0).nSeq + 24 + 29 + 33 + 28 + 55 + 32 + 12 + 15 + 23;  // first row of P09
    const int p15 = p09 + 45 + 27 + 16 + 19 + 19 + 22;
    // P09.29 raw "2": only P09.30 shows as a parameter address.
    tables().allRaw()[p09 + 26] = QStringLiteral("2");
    tables().allRaw()[p09 + 27] = QStringLiteral("120");
    tables().allDisplay()[p09 + 27] = QStringLiteral("120");
    tables().allRaw()[p09 + 28] = QStringLiteral("305");
    tables().allDisplay()[p09 + 28] = QStringLiteral("305");
    // P15.24 not 511: P15.25 shows with one decimal.
    tables().allRaw()[p15 + 22] = QStringLiteral("401");
    tables().allRaw()[p15 + 23] = QStringLiteral("555");
    // Drive running and tripped.
    tables().allRaw()[engine->IndexOf(DV_RUNNING)] = QStringLiteral("1");
    tables().allDisplay()[engine->IndexOf(DV_DRIVE_HEALTHY)] = QStringLiteral("0");
    tables().allDisplay()[engine->IndexOf(DV_FAULT_CODE)] = QStringLiteral("12");

    engine->RefreshViews();
    EXPECT_EQ(tables().display(9)[27], QStringLiteral("1.20"));
    EXPECT_EQ(tables().display(9)[28], QStringLiteral("305"));
    EXPECT_EQ(tables().allDisplay()[p09 + 27], QStringLiteral("120"));  // the decoded text stays
    EXPECT_EQ(tables().display(15)[23], QStringLiteral("55.5"));
    EXPECT_TRUE(engine->IsDriveRunning());
    EXPECT_FALSE(engine->IsDriveHealthy());
    EXPECT_EQ(host.frame.m_strFaultCode, QStringLiteral("12"));
    EXPECT_EQ(host.filledGroups, (QList<int>{1, 9}));

    // Texts other than 0 and 1 leave the flags.
    tables().allRaw()[engine->IndexOf(DV_RUNNING)] = QStringLiteral("7");
    tables().allDisplay()[engine->IndexOf(DV_DRIVE_HEALTHY)] = QStringLiteral("");
    engine->RefreshViews();
    EXPECT_TRUE(engine->IsDriveRunning());
    EXPECT_FALSE(engine->IsDriveHealthy());
}

TEST_F(Loader, EveryCompiledUserVersionLoads)
{
    int versions = 0;
    for (const FullCatalogueVersion* v = FullCatalogueVersions(); v->userVersion; ++v) {
        ++versions;
        SCOPED_TRACE(v->userVersion);
        load(v->userVersion, "English");
        int total = 0;
        for (int g = 0; g < GROUP_COUNT; ++g) {
            EXPECT_EQ(tables().rowCount(g), v->rowCounts[g]);
            total += v->rowCounts[g];
        }
        // The read blocks cover every row once, in order; block 0 is registers 1 to 24.
        int seq = 0;
        for (int b = 0; b < engine->ReadBlockCount(); ++b) {
            EXPECT_EQ(engine->ReadBlock(b).nSeq, seq);
            seq += engine->ReadBlock(b).nCount;
        }
        EXPECT_EQ(seq, total);
        EXPECT_EQ(engine->ReadBlock(0).nRegister, 1);
        EXPECT_EQ(engine->ReadBlock(0).nCount, 24);
        EXPECT_GE(engine->WriteBlockCount(), 2);
        EXPECT_EQ(ParamCell(tables().allParamsN(), engine->IndexOf(DV_MAX_FREQ), PCOL_CODE), QStringLiteral("P01.02"));
        const char* faultCode = std::string(v->userVersion) == "V1.07" ? "P11.10" : "P11.16";
        EXPECT_EQ(ParamCell(tables().allParamsN(), engine->IndexOf(DV_FAULT_CODE), PCOL_CODE),
                  QString::fromLatin1(faultCode));
        EXPECT_EQ(cell(tables().workNAlt(15), 0, PCOL_CODE).isEmpty(), !v->normal.p15Alt.exists());
        for (int k = 0; k < total; ++k)
            ASSERT_EQ(crt::atoi(ParamCell(tables().allParamsN(), k, PCOL_SEQ)), k) << k;
    }
    EXPECT_GE(versions, 1);
}

} // namespace
