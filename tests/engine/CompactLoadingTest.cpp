// The engine loading the compact edition's catalogue through its profile:
// the six groups in their order with each version's rows, English texts
// whatever choose.ini says, the poll and download lists, the look-ups of
// its register map, the drive-model rows and their raw values, and what a
// model index or a user version the edition does not have gives.
#include <gtest/gtest.h>

#include <algorithm>

#include "compact/CompactProfile.h"
#include "engine/CatalogueModel.h"
#include "engine/ValueHelpers.h"
#include "platform/Crt.h"
#include "tests/engine/FakeHost.h"
#include "tests/support/ScriptedUserInteraction.h"

namespace {

class CompactLoading : public ::testing::Test
{
protected:
    void load(const EditionProfile& profile, const QString& version, int model)
    {
        host.app.m_strUserVersion = version;
        host.app.m_nMachineModel = model;
        engine = std::make_unique<CKorvexView>(&host, profile);
        engine->OnInitialUpdate();
        engine->OnCreate();
    }
    void load(const QString& version, int model = 0) { load(CompactProfile(), version, model); }
    ParameterTables& tables() { return engine->Tables(); }
    const QString& code(int seq) { return tables().allCell(tables().allParamsN(), seq, PCOL_CODE); }

    // choose.ini names Chinese: the compact edition shows English all the same.
    FakeHost host{QStringLiteral("中文")};
    ScriptedUserInteraction ui;
    std::unique_ptr<CKorvexView> engine;
};

TEST_F(CompactLoading, EachUserVersionHoldsTheSixGroupsWithItsRowsAndLists)
{
    const struct {
        const char* version;
        QList<int> rows;  // P01, P02, P03, P04, P05, P07
        int readBlocks;
        int writeBlocks;
    } cases[] = {
        // The catalogue's download blocks (7, 4 and 5), those of P01 and P03
        // split around the command rows P01.01, P01.17, P03.03 and P03.12.
        {"V2.04", {26, 33, 27, 45, 27, 34}, 10, 10},
        {"V2.03", {26, 23, 26, 16, 25, 34}, 8, 7},
        {"V2.02", {26, 23, 22, 16, 25, 34}, 8, 8},
    };
    const EditionProfile profile = CompactProfile();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        load(QString::fromLatin1(c.version));
        EXPECT_EQ(tables().groups(), (QList<int>{1, 2, 3, 4, 5, 7}));
        const CompactCatalogueVersion* catalogue = FindCompactCatalogue(c.version);
        ASSERT_NE(catalogue, nullptr);
        int total = 0;
        for (int i = 0; i < kCompactGroupCount; ++i) {
            const int g = kCompactGroupNumbers[i];
            EXPECT_EQ(tables().rowCount(g), c.rows[i]) << g;
            EXPECT_EQ(tables().rowCount(g), catalogue->rowCounts[i]) << g;
            EXPECT_EQ(tables().firstSeq(g), total) << g;
            // Every row of the group, in order, by its running number.
            const QString prefix = crt::format("P%02d.", g);
            for (int r = 0; r < c.rows[i]; ++r) {
                ASSERT_TRUE(code(total + r).startsWith(prefix)) << g << " " << r;
                ASSERT_EQ(crt::atoi(ParamCell(tables().allParamsN(), total + r, PCOL_SEQ)), total + r);
            }
            total += c.rows[i];
        }
        EXPECT_EQ(tables().allRows(), total);
        EXPECT_TRUE(code(total).isEmpty());
        for (int g : {0, 6, 8, 9, 15, 18})
            EXPECT_FALSE(tables().hasGroup(g)) << g;

        // English names, ranges and descriptions, the codes kept (the
        // drive-model rows take their range and description from the model).
        EXPECT_EQ(ParamCell(tables().workN(1), 12, PCOL_CODE), QStringLiteral("P01.13"));
        EXPECT_EQ(ParamCell(tables().workN(1), 12, PCOL_NAME), QStringLiteral("Motor1 rated current"));
        for (int g : tables().groups()) {
            for (int r = 0; r < tables().rowCount(g); ++r) {
                const bool modelRow = std::any_of(profile.models.rows.cbegin(), profile.models.rows.cend(),
                                                  [&](const DriveModelRow& m) { return m.nGroup == g && m.nRow == r; });
                for (const QString* work : {tables().workN(g), tables().workH(g)}) {
                    ASSERT_EQ(ParamCell(work, r, PCOL_NAME), ParamCell(work, r, PCOL_NAME_EN)) << g << " " << r;
                    if (modelRow)
                        continue;
                    ASSERT_EQ(ParamCell(work, r, PCOL_RANGE), ParamCell(work, r, PCOL_RANGE_EN)) << g << " " << r;
                    ASSERT_EQ(ParamCell(work, r, PCOL_DESCRIPTION), ParamCell(work, r, PCOL_DESCRIPTION_EN))
                        << g << " " << r;
                }
            }
        }

        // Poll and download lists; every restart of polling reads block 0.
        EXPECT_EQ(engine->ReadBlockCount(), c.readBlocks);
        EXPECT_EQ(engine->WriteBlockCount(), c.writeBlocks);
        EXPECT_EQ(engine->ReadBlock(0).nRegister, profile.firstPollBlock.nRegister);
        EXPECT_EQ(engine->ReadBlock(0).nCount, profile.firstPollBlock.nCount);
        int seq = 0;
        for (int b = 0; b < engine->ReadBlockCount(); ++b) {
            EXPECT_EQ(engine->ReadBlock(b).nSeq, seq) << b;
            seq += engine->ReadBlock(b).nCount;
        }
        EXPECT_EQ(seq, total);

        // The look-ups of the compact register map.
        const struct { int index; const char* code; } lookUps[] = {
            {engine->IndexOf(DV_SET_FREQ), "P05.08"},      {engine->IndexOf(DV_OUTPUT_FREQ), "P05.09"},
            {engine->IndexOf(DV_FAULT_CODE), "P07.34"},    {engine->IndexOf(DV_DRIVE_HEALTHY), "P07.33"},
            {engine->IndexOf(DV_REF_SOURCE), "P01.04"},    {engine->IndexOf(DV_CONTROL_MODE), "P01.03"},
            {engine->IndexOf(DV_RUNNING), "P07.10"},      {engine->IndexOf(DV_MAX_FREQ), "P01.06"},
            {engine->IndexOf(DV_MOTOR_CURRENT), "P01.13"}, {engine->IndexOf(DV_CONTROL_WORD), "P03.12"},
            {engine->TerminalIndex(0), "P05.21"},  {engine->TerminalIndex(1), "P05.16"},
            {engine->TerminalIndex(2), "P05.17"},  {engine->TerminalIndex(3), "P05.18"},
            {engine->TerminalIndex(4), "P05.19"},  {engine->TerminalIndex(5), "P05.20"},
            {engine->TerminalIndex(6), "P05.22"},
        };
        for (const auto& l : lookUps)
            EXPECT_EQ(code(l.index), QString::fromLatin1(l.code)) << l.code;
        // The edition has no user code and seven terminal values only.
        EXPECT_EQ(engine->IndexOf(DV_USER_CODE), 0);
        for (int k = 7; k < 14; ++k)
            EXPECT_EQ(engine->TerminalIndex(k), 0) << k;
    }
    // In V2.04 P02 and P04 are longer: P03 starts at 59, P03.12 is 70.
    load(QStringLiteral("V2.04"));
    EXPECT_EQ(engine->IndexOf(DV_CONTROL_WORD), 70);
}

TEST_F(CompactLoading, DriveModelRowsTakeTheModelsDefaultAndItsRawValue)
{
    // The model's default is the display value; the raw value is the default
    // times 10 for the motor current (P01.13) and the voltage boost (P01.21),
    // the default text itself for the other model rows.
    const struct {
        int model;
        int group;
        int row;
        const char* code;
        const char* display;
        const char* raw;
        const char* maximum;
    } cases[] = {
        {0, 1, 12, "P01.13", "2.8", "28", "3.3"},  {0, 1, 20, "P01.21", "3.0", "30", "30.0"},
        {0, 1, 11, "P01.12", "220", "220", "240"}, {0, 5, 22, "P05.23", "0", "0", "255"},
        {4, 1, 12, "P01.13", "2.5", "25", "3.0"},  {4, 3, 8, "P03.09", "780", "780", "780"},
        {9, 1, 20, "P01.21", "2.0", "20", "30.0"}, {9, 5, 22, "P05.23", "65", "65", "255"},
        {10, 1, 12, "P01.13", "5.2", "52", "6.2"}, {10, 3, 13, "P03.14", "780", "780", "780"},
        {10, 1, 19, "P01.20", "6", "6", "15"},
    };
    for (const char* version : {"V2.04", "V2.02"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << version << " model " << c.model << " " << c.code);
            load(QString::fromLatin1(version), c.model);
            for (const QString* work : {tables().workN(c.group), tables().workH(c.group)}) {
                EXPECT_EQ(ParamCell(work, c.row, PCOL_CODE), QString::fromLatin1(c.code));
                EXPECT_EQ(ParamCell(work, c.row, PCOL_DEFAULT), QString::fromLatin1(c.display));
                EXPECT_EQ(ParamCell(work, c.row, PCOL_MAX), QString::fromLatin1(c.maximum));
                // Index and running number stay the catalogue's.
                EXPECT_EQ(ParamCell(work, c.row, PCOL_INDEX), QString::number(c.row));
            }
            EXPECT_EQ(tables().display(c.group)[c.row], QString::fromLatin1(c.display));
            EXPECT_EQ(tables().raw(c.group)[c.row], QString::fromLatin1(c.raw));
            const int seq = tables().firstSeq(c.group) + c.row;
            EXPECT_EQ(tables().allRaw()[seq], QString::fromLatin1(c.raw));
        }
    }
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST_F(CompactLoading, AModelOutsideTheEditionsListIsRefusedWithAMessage)
{
    // The compact edition tells in English; the full one in the language of
    // choose.ini (Chinese here).
    const struct {
        bool compact;
        const char* version;
        int model;
        int group;  // a model row: it keeps the catalogue's texts and values
        int row;
        const char* model_text;
        const char* list_text;
    } cases[] = {
        {true, "V2.04", 11, 1, 12, "drive model 11 ", "(0 to 10)"},
        {true, "V2.02", -1, 1, 20, "drive model -1 ", "(0 to 10)"},
        {true, "V2.03", 50, 3, 8, "drive model 50 ", "(0 to 10)"},
        {false, "V2.09", 51, 13, 4, "机型 51 ", "0到50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << " model " << c.model);
        ui.clear();
        const EditionProfile profile = c.compact ? CompactProfile() : FullProfile();
        load(profile, QString::fromLatin1(c.version), c.model);
        const GroupCatalogue* catalogue = profile.FindVersion(QString::fromLatin1(c.version))->Group(c.group);
        for (int column : {PCOL_CODE, PCOL_DEFAULT, PCOL_MAX, PCOL_UNIT})
            EXPECT_EQ(ParamCell(tables().workN(c.group), c.row, column),
                      QString::fromUtf8(catalogue->normal.cell(c.row, column)));
        EXPECT_EQ(tables().display(c.group)[c.row], QString::fromUtf8(catalogue->normal.cell(c.row, PCOL_DEFAULT)));
        ASSERT_EQ(ui.boxes().size(), 1);
        const RecordedBox& box = ui.boxes().first();
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.model_text))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(c.list_text))) << box.text.toStdString();
        EXPECT_EQ(box.style, MB_OK | MB_ICONWARNING);
    }
}

TEST_F(CompactLoading, AUserVersionTheEditionDoesNotServeLoadsNoCatalogue)
{
    // A full-edition version, one of no edition, and none at all.
    for (const char* version : {"V2.09", "V2.05", "v2.04", ""}) {
        SCOPED_TRACE(version);
        load(QString::fromLatin1(version), 0);
        for (int g : tables().groups())
            EXPECT_EQ(tables().rowCount(g), 0) << g;
        EXPECT_EQ(tables().allRows(), 0);
        EXPECT_EQ(engine->ReadBlockCount(), 0);
        EXPECT_EQ(engine->WriteBlockCount(), 0);
        EXPECT_FALSE(engine->HasPollList());
        EXPECT_EQ(engine->IndexOf(DV_CONTROL_WORD), 0);
        EXPECT_EQ(engine->IndexOf(DV_FAULT_CODE), 0);
        // Only the drive-model rows are written.
        EXPECT_EQ(ParamCell(tables().workN(1), 12, PCOL_CODE), QStringLiteral("P01.13"));
        EXPECT_EQ(tables().raw(1)[12], QStringLiteral("28"));
        EXPECT_EQ(ParamCell(tables().workN(5), 22, PCOL_CODE), QStringLiteral("P05.23"));
    }
    EXPECT_TRUE(ui.boxes().isEmpty());
}

TEST(EditionProfiles, EachServesExactlyTheUserVersionsCompiledForIt)
{
    auto texts = [](const EditionProfile& p) {
        QStringList t;
        for (const UserVersion& v : p.versions)
            t.append(v.text);
        return t;
    };
    QStringList full;
    for (const FullCatalogueVersion* v = FullCatalogueVersions(); v->userVersion; ++v)
        full.append(QString::fromLatin1(v->userVersion));
    QStringList compact;
    for (const CompactCatalogueVersion* v = CompactCatalogueVersions(); v->userVersion; ++v)
        compact.append(QString::fromLatin1(v->userVersion));
    const QStringList compactServed = texts(CompactProfile());
    EXPECT_EQ(compactServed, (QStringList{"V2.04", "V2.03", "V2.02"}));
    auto sorted = [](QStringList t) {
        t.sort();
        return t;
    };
    EXPECT_EQ(sorted(texts(FullProfile())), sorted(full));
    EXPECT_EQ(sorted(compactServed), sorted(compact));
    // Every version's groups are the profile's group set, in its order.
    for (const EditionProfile& p : {FullProfile(), CompactProfile()})
        for (const UserVersion& v : p.versions) {
            QList<int> groups;
            for (const GroupCatalogue& g : v.groups)
                groups.append(g.nGroup);
            EXPECT_EQ(groups, p.groups.groups) << v.text.toStdString();
        }
}

} // namespace
