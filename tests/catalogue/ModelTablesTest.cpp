// The drive-model list and the 13 model-dependent parameter tables: their
// shape, the model order they share, and the rules by which each parameter's
// default, limits and range texts follow the model's ratings.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <map>
#include <set>
#include <vector>

#include "catalogue/CatalogueData.h"
#include "catalogue/CatalogueTables.h"
#include "platform/Crt.h"

// Failure messages show texts as texts.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

constexpr int kModels = 51;
constexpr int kColumns = 27;
// So ParamRow column k sits in table column k + 2. Columns 0 and 1 hold the model index and model
// code, and PCOL_DESCRIPTION_EN (22) lands in column 24, which leaves columns 25 and 26 outside
// every ParamRow.
constexpr int kRowStart = 2;  // model table column of ParamRow column 0

// ParamRow columns
enum {
    // Values run from 0 to 22, with PCOL_COUNT at 23. paramCell adds kRowStart, so PCOL_SEQ (15)
    // reads table column 17.
    PCOL_CODE, PCOL_NAME, PCOL_INDEX, PCOL_UNIT, PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX,
    PCOL_RANGE, PCOL_READ_BLOCK, PCOL_WRITE_BLOCK, PCOL_SPARE11, PCOL_CHANGE_MODE, PCOL_SCALE_REF,
    PCOL_SPARE14, PCOL_SEQ, PCOL_SHORTCUT, PCOL_DESCRIPTION, PCOL_SPARE18, PCOL_CODE_EN, PCOL_NAME_EN,
    PCOL_RANGE_EN, PCOL_DESCRIPTION_EN, PCOL_COUNT
};

// Drive-model list columns
enum {
    // These values are direct column indices into the model list. The gaps (4, 7, 10 to 16, 22,
    // 25, 26) are the columns that ModelListColumnsHoldTheirKindOfText requires to be empty in
    // every row.
    MCOL_NUMBER = 0, MCOL_MODEL = 1, MCOL_FRAME = 2, MCOL_DRIVE_TYPE = 3, MCOL_VOLTAGE_RANGE = 5,
    MCOL_RATED_VOLTAGE = 6, MCOL_CURRENT_RANGE = 8, MCOL_RATED_CURRENT = 9, MCOL_POWER = 17,
    MCOL_CARRIER_RANGE = 18, MCOL_CARRIER_DEFAULT = 19, MCOL_BRAKE_RANGE = 20, MCOL_BRAKE_DEFAULT = 21,
    MCOL_STALL_RANGE = 23, MCOL_STALL_DEFAULT = 24
};

// Rows of the groups P00 to P18 in user version V2.09, whose running numbers
// the model rows carry in PCOL_SEQ.
constexpr int kRowCountV209[19] = {24, 29, 33, 28, 55, 32, 12, 15, 23, 45, 27, 16, 19, 19, 22, 30, 22, 46, 8};

// Wraps the flat model-list array. The static_assert below checks its element count against 51 x
// 27 = 1377, while the parameter tables are checked only at run time through their rows and
// columns.
const ConstTable kList = CONST_TABLE(g_strModelList);

// One model-dependent parameter as the loader applies it: the table, the
// fixed working-table row it overwrites, and whether its raw value is the
// default times 10.
struct ModelParam
{
    // The stringized table variable, for example "g_strModelP13_06". ownCode derives the parameter
    // code from it, and param() looks entries up by it.
    const char* name;
    ConstTable table;
    // group is the P number of the parameter. row is compared with PCOL_INDEX and added to the row
    // counts of the earlier groups to give the expected PCOL_SEQ. row is not always the code's
    // number minus one: P13.06 has row 4.
    int group;
    int row;
    // When true, the unit's step must be 0.1 and the default has one decimal. Otherwise the step
    // is 1 and the default has none.
    bool timesTen;
};

// Stringizes the array name for the name field and wraps the same array with CONST_TABLE, so the
// name and the table cannot drift apart.
#define MODEL_PARAM(n, g, r, x) {#n, CONST_TABLE(n), g, r, x}
// Thirteen entries, four of them in group P00. param() returns the first entry whose name matches.
const ModelParam kParams[] = {
    MODEL_PARAM(g_strModelP00_13, 0, 12, false), MODEL_PARAM(g_strModelP00_14, 0, 13, true),
    MODEL_PARAM(g_strModelP00_21, 0, 20, false), MODEL_PARAM(g_strModelP00_22, 0, 21, true),
    MODEL_PARAM(g_strModelP03_17, 3, 16, false), MODEL_PARAM(g_strModelP06_08, 6, 7, true),
    MODEL_PARAM(g_strModelP10_10, 10, 9, false), MODEL_PARAM(g_strModelP10_13, 10, 12, false),
    MODEL_PARAM(g_strModelP12_03, 12, 2, false), MODEL_PARAM(g_strModelP13_06, 13, 4, false),
    MODEL_PARAM(g_strModelP13_07, 13, 5, true), MODEL_PARAM(g_strModelP13_18, 13, 12, false),
    MODEL_PARAM(g_strModelP13_19, 13, 13, true),
};
#undef MODEL_PARAM

static_assert(sizeof g_strModelList / sizeof g_strModelList[0] == kModels * kColumns);

// Table cells are UTF-8 C strings. Converting them lets every comparison run on QString and print
// through PrintTo.
QString text(const char* s) { return QString::fromUtf8(s); }
QString listCell(int model, int column) { return text(kList.cell(model, column)); }
// Shifts a ParamRow column into the table. PCOL_DEFAULT (5) reads column 7 of the given model row.
QString paramCell(const ModelParam& p, int model, int pcol) { return text(p.table.cell(model, kRowStart + pcol)); }

// Linear search by name. An unknown name records a non-fatal failure and returns the first entry,
// so the calling test goes on, with wrong data, instead of crashing.
const ModelParam& param(const char* name)
{
    for (const ModelParam& p : kParams)
        if (QLatin1String(p.name) == QLatin1String(name))
            return p;
    ADD_FAILURE() << "no table " << name;
    return kParams[0];
}

// "P13.06" for g_strModelP13_06
QString ownCode(const ModelParam& p)
{
    // The first 10 characters are "g_strModel", so p.name + 10 leaves "P13_06", and the underscore
    // becomes a point.
    return QString::fromLatin1(p.name + 10).replace(QLatin1Char('_'), QLatin1Char('.'));
}

bool isDecimal(const QString& s)
{
    // An optional minus sign, digits, and an optional fraction that has at least one digit. "5.",
    // ".5", "+1" and the empty text all fail.
    static const QRegularExpression re(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return re.match(s).hasMatch();
}

int decimals(const QString& number)
{
    // Counts the characters after the first point: "17.60" has size 5 and its point at 2, giving 5
    // - 2 - 1 = 2. With no point the result is 0.
    const int point = number.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(number.size()) - point - 1;
}

// The step of a unit text: its leading number ("0.1A" -> "0.1").
QString stepOf(const QString& unit)
{
    // Anchored at the start and without a sign. A unit with no leading digits yields an empty
    // capture, which then fails the step check.
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]+)?"));
    return re.match(unit).captured(0);
}

// A number written with as few decimals as it needs ("5", "17.6", "0.75").
bool isMinimalNumber(const QString& s)
{
    // Any fraction must end in a nonzero digit, so "5.0" and "17.60" are rejected while "5" and
    // "0.75" pass. No sign is allowed.
    static const QRegularExpression re(QStringLiteral("^[0-9]+(\\.[0-9]*[1-9])?$"));
    return re.match(s).hasMatch();
}

// Uses printf-style rounding to one decimal: 34 gives "34.0" and 3.4 gives "3.4".
QString oneDecimal(double v) { return crt::format("%.1f", v); }
// The rated power column read as a number. The carrier and boost rules bucket models by this
// value.
double power(int model) { return crt::atof(listCell(model, MCOL_POWER)); }

// The number between "~" and the closing "V" of "0V~480V".
QString upperVoltage(const QString& range)
{
    // section(~, 1) gives "480V" and chopped(1) drops the trailing unit letter, leaving "480".
    return range.section(QLatin1Char('~'), 1).chopped(1);
}

// Counts how many models fall into each class a rule names.
template <typename F>
std::map<QString, int> classSizes(F classOf)
{
    // Keys sort in std::map, so the equality checks in the tests do not depend on the order of the
    // models.
    std::map<QString, int> sizes;
    for (int m = 0; m < kModels; ++m)
        ++sizes[classOf(m)];
    return sizes;
}

} // namespace

// Covers the model list and all parameter tables alike: 51 rows of 27 columns, the row index as
// text in column 0, and the last two columns empty.
TEST(ModelTables, EveryTableHasOneRowPerModelNumberedByIndex)
{
    std::vector<std::pair<const char*, ConstTable>> all{{"g_strModelList", kList}};
    for (const ModelParam& p : kParams)
        all.emplace_back(p.name, p.table);
    // One list plus 13 parameter tables. This fails if an entry is added to or removed from
    // kParams.
    ASSERT_EQ(all.size(), 14u);
    for (const auto& [name, t] : all) {
        SCOPED_TRACE(name);
        ASSERT_EQ(t.rows, kModels);
        ASSERT_EQ(t.columns, kColumns);
        for (int m = 0; m < kModels; ++m) {
            // Row 7 must read "7", so a row index identifies the same model in every table.
            EXPECT_EQ(text(t.cell(m, 0)), QString::number(m));
            EXPECT_STREQ(t.cell(m, 25), "");
            EXPECT_STREQ(t.cell(m, 26), "");
        }
    }
}

TEST(ModelTables, EveryTableListsTheModelsInOneOrder)
{
    std::set<QString> codes;
    // "LQ600-" or "LQ610-", then five upper-case letters or digits.
    static const QRegularExpression codeForm(QStringLiteral("^LQ6[01]0-[A-Z0-9]{5}$"));
    for (int m = 0; m < kModels; ++m) {
        const QString code = listCell(m, MCOL_MODEL);
        EXPECT_TRUE(codeForm.match(code).hasMatch()) << m << ' ' << code.toStdString();
        codes.insert(code);
        // Column 1 of each parameter table repeats the list's code in the same row. This ties the
        // rows together by index.
        for (const ModelParam& p : kParams)
            EXPECT_EQ(text(p.table.cell(m, 1)), code) << p.name << " row " << m;
    }
    // One code is shared by two models, so a model is known by its index only.
    EXPECT_EQ(codes.size(), size_t(kModels - 1));
    // Pins a few positions so that a reordered list fails even when every table is reordered
    // together.
    EXPECT_EQ(listCell(48, MCOL_MODEL), QStringLiteral("LQ600-A4022"));
    EXPECT_EQ(listCell(14, MCOL_MODEL), QStringLiteral("LQ610-A4370"));
    EXPECT_EQ(listCell(50, MCOL_MODEL), QStringLiteral("LQ610-A4370"));
    EXPECT_EQ(listCell(0, MCOL_MODEL), QStringLiteral("LQ610-AB004"));

    // Rows 14 and 50 are different drives under one code.
    EXPECT_NE(listCell(14, MCOL_FRAME), listCell(50, MCOL_FRAME));
    EXPECT_NE(listCell(14, MCOL_DRIVE_TYPE), listCell(50, MCOL_DRIVE_TYPE));
    EXPECT_NE(listCell(14, MCOL_CURRENT_RANGE), listCell(50, MCOL_CURRENT_RANGE));
    // The two rows share rated current and power while frame, rating type and current range
    // differ.
    EXPECT_EQ(listCell(14, MCOL_RATED_CURRENT), listCell(50, MCOL_RATED_CURRENT));
    EXPECT_EQ(listCell(14, MCOL_POWER), listCell(50, MCOL_POWER));

    // Rows 13 and 49 differ in the code's first character after the hyphen
    // and in the frame only.
    for (int c = 0; c < kColumns; ++c) {
        if (c == MCOL_NUMBER || c == MCOL_FRAME)
            continue;
        QString a = listCell(13, c), b = listCell(49, c);
        if (c == MCOL_MODEL) {
            // Index 6 is the first character after the hyphen in "LQ6x0-". That character alone is
            // removed before the rest of the code is compared.
            EXPECT_NE(a[6], b[6]);
            a.remove(6, 1);
            b.remove(6, 1);
        }
        EXPECT_EQ(a, b) << "column " << c;
    }
    EXPECT_NE(listCell(13, MCOL_FRAME), listCell(49, MCOL_FRAME));
}

TEST(ModelTables, ModelListColumnsHoldTheirKindOfText)
{
    // A column must be empty in every row exactly when it is in this set. Every other column must
    // be filled in every row.
    const std::set<int> emptyColumns{4, 7, 10, 11, 12, 13, 14, 15, 16, 22, 25, 26};
    const std::set<QString> frames{"A", "B", "C", "D", "E", "E1", "F", "G", "H", "L"};
    // Captures the upper bound after "0.1A~", which carries no unit letter.
    static const QRegularExpression currentRange(QStringLiteral("^0\\.1A~([0-9.]+)$"));
    for (int m = 0; m < kModels; ++m) {
        SCOPED_TRACE(m);
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(listCell(m, c).isEmpty(), emptyColumns.count(c) == 1) << "column " << c;
        EXPECT_EQ(frames.count(listCell(m, MCOL_FRAME)), 1u);
        const QRegularExpressionMatch range = currentRange.match(listCell(m, MCOL_CURRENT_RANGE));
        ASSERT_TRUE(range.hasMatch());
        EXPECT_TRUE(isMinimalNumber(range.captured(1)));
        EXPECT_TRUE(isMinimalNumber(listCell(m, MCOL_RATED_CURRENT)));
        EXPECT_TRUE(isMinimalNumber(listCell(m, MCOL_POWER)));
        // The rated current never exceeds the top of the model's current range.
        EXPECT_LE(crt::atof(listCell(m, MCOL_RATED_CURRENT)), crt::atof(range.captured(1)));
    }

    // Rating type: twelve "G_DRIVE" models, the rest "G_AND_P".
    const auto types = classSizes([](int m) { return listCell(m, MCOL_DRIVE_TYPE); });
    // 12 + 39 = 51, so no other rating type appears.
    EXPECT_EQ(types, (std::map<QString, int>{{"G_DRIVE", 12}, {"G_AND_P", 39}}));

    // Carrier range and default fall into five pairs.
    const auto carriers = classSizes(
        [](int m) { return listCell(m, MCOL_CARRIER_RANGE) + QLatin1Char(' ') + listCell(m, MCOL_CARRIER_DEFAULT); });
    // The five counts add up to 51. The 15 kHz class splits into 14 models with a 6 kHz default
    // and one with 3 kHz.
    EXPECT_EQ(carriers, (std::map<QString, int>{{"1KHz~15KHz 6KHz", 14},
                                                {"1KHz~15KHz 3KHz", 1},
                                                {"1KHz~8KHz 3KHz", 18},
                                                {"1KHz~6KHz 3KHz", 10},
                                                {"1KHz~4KHz 2KHz", 8}}));
}

TEST(ModelTables, ModelListVoltageColumnsFollowTheRatedVoltage)
{
    // The texts each list column must hold for one rated voltage, plus how many models carry that
    // voltage.
    struct VoltageClass { const char* range; const char* brakeRange; const char* brake; const char* stallRange; const char* stall; int models; };
    const std::map<QString, VoltageClass> classes{
        {"220", {"0V~240V", "350V~390V", "390V", "350V~370V", "370V", 5}},
        {"380", {"0V~480V", "650V~780V", "780V", "750V~780V", "780V", 29}},
        {"660", {"0V~690V", "1000V~1125V", "1125V", "1000V~1125V", "1125V", 17}},
    };
    // Exactly three rated voltages occur, with 5 + 29 + 17 = 51 models.
    const auto sizes = classSizes([](int m) { return listCell(m, MCOL_RATED_VOLTAGE); });
    ASSERT_EQ(sizes.size(), classes.size());
    for (const auto& [voltage, cls] : classes)
        EXPECT_EQ(sizes.at(voltage), cls.models) << voltage.toStdString();
    for (int m = 0; m < kModels; ++m) {
        SCOPED_TRACE(m);
        // map::at throws on an unknown voltage. gtest reports that as a failure of this test.
        const VoltageClass& cls = classes.at(listCell(m, MCOL_RATED_VOLTAGE));
        EXPECT_EQ(listCell(m, MCOL_VOLTAGE_RANGE), text(cls.range));
        EXPECT_EQ(listCell(m, MCOL_BRAKE_RANGE), text(cls.brakeRange));
        EXPECT_EQ(listCell(m, MCOL_BRAKE_DEFAULT), text(cls.brake));
        EXPECT_EQ(listCell(m, MCOL_STALL_RANGE), text(cls.stallRange));
        EXPECT_EQ(listCell(m, MCOL_STALL_DEFAULT), text(cls.stall));
    }
}

// What the loader relies on in every row of every model-dependent table.
TEST(ModelTables, EveryModelRowIsAnApplicableParamRow)
{
    // Matches "P00.xx(Pyy.zz)" and captures the code inside the parentheses.
    static const QRegularExpression shortcutForm(QStringLiteral("^P00\\.[0-9]{2}\\((P[0-9]{2}\\.[0-9]{2})\\)$"));
    const std::set<QString> changeModes{"Run&Stop", "Stop Only", "Actual"};
    const std::set<QString> scaleRefs{"0", "1", "1.1", "1.2", "1.3", "2", "2.1", "2.2", "3", "3.1", "3.2"};
    for (const ModelParam& p : kParams) {
        SCOPED_TRACE(p.name);
        const QString code = ownCode(p);
        // For P13_06 the counts of groups P00 to P12 add up to 358, so seq is 358 + 4 = 362. For a
        // P00 table seq is just the row.
        int seq = p.row;
        for (int g = 0; g < p.group; ++g)
            seq += kRowCountV209[g];
        for (int m = 0; m < kModels; ++m) {
            SCOPED_TRACE(m);
            auto cell = [&](int pcol) { return paramCell(p, m, pcol); };
            EXPECT_EQ(cell(PCOL_CODE), code);
            EXPECT_EQ(cell(PCOL_CODE_EN), code);
            EXPECT_EQ(cell(PCOL_INDEX), QString::number(p.row));
            EXPECT_EQ(cell(PCOL_SEQ), QString::number(seq));
            EXPECT_FALSE(cell(PCOL_NAME).isEmpty());
            EXPECT_FALSE(cell(PCOL_NAME_EN).isEmpty());
            // Read block, write block and the three spare columns are empty in every row.
            for (int k : {PCOL_READ_BLOCK, PCOL_WRITE_BLOCK, PCOL_SPARE11, PCOL_SPARE14, PCOL_SPARE18})
                EXPECT_TRUE(cell(k).isEmpty()) << "column " << k;
            EXPECT_EQ(changeModes.count(cell(PCOL_CHANGE_MODE)), 1u);
            EXPECT_EQ(scaleRefs.count(cell(PCOL_SCALE_REF)), 1u);

            // Range and description are copied whatever the language.
            EXPECT_FALSE(cell(PCOL_RANGE).isEmpty());
            EXPECT_EQ(cell(PCOL_RANGE), cell(PCOL_RANGE_EN));
            EXPECT_EQ(cell(PCOL_DESCRIPTION), cell(PCOL_DESCRIPTION_EN));

            // The default is a number in the unit's step; the raw value is
            // the default text itself for step 1 and the default x 10 for
            // step 0.1.
            const QString step = stepOf(cell(PCOL_UNIT));
            // Ties timesTen to the unit: a table flagged times ten must have a unit starting
            // "0.1".
            EXPECT_EQ(step, p.timesTen ? QStringLiteral("0.1") : QStringLiteral("1")) << cell(PCOL_UNIT).toStdString();
            // Only the length of the unit text is limited here, not its content.
            EXPECT_LE(cell(PCOL_UNIT).size(), 9);
            for (int k : {PCOL_DEFAULT, PCOL_MIN, PCOL_MAX})
                ASSERT_TRUE(isDecimal(cell(k))) << "column " << k << " '" << cell(k).toStdString() << "'";
            // With step "0.1" a default reads like "3.0", and with step "1" it reads like "6".
            EXPECT_EQ(decimals(cell(PCOL_DEFAULT)), decimals(step)) << cell(PCOL_DEFAULT).toStdString();
            // The default text and the default must be identical, not merely equal in value.
            EXPECT_EQ(cell(PCOL_DEFAULT_TEXT), cell(PCOL_DEFAULT));
            EXPECT_LE(crt::atof(cell(PCOL_MIN)), crt::atof(cell(PCOL_DEFAULT)));
            EXPECT_LE(crt::atof(cell(PCOL_DEFAULT)), crt::atof(cell(PCOL_MAX)));

            // Group P00 holds shortcuts: the code and, in parentheses, the
            // code of another model-dependent parameter.
            int filled = 0;
            // Checks every cell, including index and code, for surrounding whitespace, and counts
            // the filled ones.
            for (int c = 0; c < kColumns; ++c) {
                const QString t = text(p.table.cell(m, c));
                EXPECT_EQ(t, t.trimmed()) << "column " << c;
                filled += t.isEmpty() ? 0 : 1;
            }
            // Of 27 columns, 25 and 26 are empty, and the five ParamRow columns above are empty
            // too, which leaves 20. Outside P00 the shortcut column is also empty, giving 19. The
            // counts therefore require every other column to be filled.
            if (p.group == 0) {
                const QRegularExpressionMatch s = shortcutForm.match(cell(PCOL_SHORTCUT));
                ASSERT_TRUE(s.hasMatch()) << cell(PCOL_SHORTCUT).toStdString();
                EXPECT_TRUE(cell(PCOL_SHORTCUT).startsWith(code));
                const QString mirrored = s.captured(1);
                // A shortcut never points back into group P00.
                EXPECT_NE(mirrored.left(3), QStringLiteral("P00"));
                bool known = false;
                for (const ModelParam& other : kParams)
                    known = known || ownCode(other) == mirrored;
                EXPECT_TRUE(known) << mirrored.toStdString();
                EXPECT_EQ(filled, 20);
            } else {
                EXPECT_TRUE(cell(PCOL_SHORTCUT).isEmpty());
                EXPECT_EQ(filled, 19);
            }
        }
    }
}

// Tables of one kind of parameter give every model the same values, and a
// P00 shortcut row reads like the parameter it mirrors.
TEST(ModelTables, TwinTablesAgreeRowByRow)
{
    // The first name is always the P00 shortcut table and the second is the parameter its shortcut
    // must name. Any further names are other parameters of the same kind.
    const std::vector<std::vector<const char*>> families{
        {"g_strModelP00_13", "g_strModelP13_06", "g_strModelP13_18"},
        {"g_strModelP00_14", "g_strModelP13_07", "g_strModelP13_19"},
        {"g_strModelP00_21", "g_strModelP10_10"},
        {"g_strModelP00_22", "g_strModelP06_08"},
    };
    // Columns that identify the parameter itself. They are allowed to differ between members of
    // one family.
    const std::set<int> ownColumns{PCOL_CODE, PCOL_NAME, PCOL_INDEX, PCOL_SEQ, PCOL_SHORTCUT, PCOL_CODE_EN, PCOL_NAME_EN};
    for (const auto& family : families) {
        const ModelParam& shortcut = param(family[0]);
        const ModelParam& mirrored = param(family[1]);
        // In "P00.13(P13.06)" the prefix "P00.13(" is 7 characters, so mid(7, 6) is the mirrored
        // code. Only row 0 is checked here, and the shortcut pattern for all rows is checked in
        // the test above.
        EXPECT_EQ(paramCell(shortcut, 0, PCOL_SHORTCUT).mid(7, 6), ownCode(mirrored));
        for (int m = 0; m < kModels; ++m) {
            // Names are compared only between the shortcut and the table it mirrors, not for the
            // later family members.
            EXPECT_EQ(paramCell(shortcut, m, PCOL_NAME), paramCell(mirrored, m, PCOL_NAME));
            EXPECT_EQ(paramCell(shortcut, m, PCOL_NAME_EN), paramCell(mirrored, m, PCOL_NAME_EN));
            // Every other column of each member must equal the shortcut table, so all members
            // agree with one another through it.
            for (size_t i = 1; i < family.size(); ++i)
                for (int k = 0; k < PCOL_COUNT; ++k)
                    if (!ownColumns.count(k)) {
                        EXPECT_EQ(paramCell(shortcut, m, k), paramCell(param(family[i]), m, k))
                            << family[0] << " / " << family[i] << " row " << m << " column " << k;
                    }
        }
    }
}

TEST(ModelTables, RatedVoltageFollowsTheVoltageClass)
{
    // The rated-voltage default is the list's rated voltage text, and the maximum is the top of
    // the voltage range.
    const ModelParam& p = param("g_strModelP13_06");
    for (int m = 0; m < kModels; ++m) {
        SCOPED_TRACE(m);
        const QString range = listCell(m, MCOL_VOLTAGE_RANGE);
        EXPECT_EQ(paramCell(p, m, PCOL_DEFAULT), listCell(m, MCOL_RATED_VOLTAGE));
        EXPECT_EQ(paramCell(p, m, PCOL_MIN), QStringLiteral("0"));
        // For "0V~480V" the maximum must be "480".
        EXPECT_EQ(paramCell(p, m, PCOL_MAX), upperVoltage(range));
        EXPECT_EQ(paramCell(p, m, PCOL_RANGE), range);
        EXPECT_EQ(paramCell(p, m, PCOL_DESCRIPTION), range);
    }
}

TEST(ModelTables, RatedCurrentFollowsTheModelsCurrent)
{
    const ModelParam& p = param("g_strModelP13_07");
    for (int m = 0; m < kModels; ++m) {
        SCOPED_TRACE(m);
        // The text after '~' in "0.1A~3.4" gives 3.4.
        const double bound = crt::atof(listCell(m, MCOL_CURRENT_RANGE).section(QLatin1Char('~'), 1));
        const bool gAndP = listCell(m, MCOL_DRIVE_TYPE) == QLatin1String("G_AND_P");
        // Model 0 is bounded at 3.3 A although its list range reads 3.4.
        const QString max = m == 0 ? QStringLiteral("3.3") : oneDecimal(gAndP ? bound * 10 : bound);
        // The list's rated current reformatted with one decimal: "5" becomes "5.0".
        EXPECT_EQ(paramCell(p, m, PCOL_DEFAULT), oneDecimal(crt::atof(listCell(m, MCOL_RATED_CURRENT))));
        EXPECT_EQ(paramCell(p, m, PCOL_MIN), QStringLiteral("0.1"));
        EXPECT_EQ(paramCell(p, m, PCOL_MAX), max);
        EXPECT_EQ(paramCell(p, m, PCOL_RANGE), QStringLiteral("0.1A~") + max);
        EXPECT_EQ(paramCell(p, m, PCOL_DESCRIPTION), QStringLiteral("0.1A~") + max);
    }
    // Pins model 0's exception separately, so it cannot hide behind the loop's special case.
    EXPECT_EQ(paramCell(p, 0, PCOL_MAX), QStringLiteral("3.3"));
    EXPECT_EQ(listCell(0, MCOL_CURRENT_RANGE), QStringLiteral("0.1A~3.4"));
}

TEST(ModelTables, CarrierFrequencyFollowsFrameAndPower)
{
    const ModelParam& p = param("g_strModelP10_10");
    // frame -> maximum; the default is 6 kHz in the 15 kHz class and 3 kHz elsewhere
    const std::map<QString, int> maxByFrame{{"A", 15}, {"B", 15}, {"C", 15}, {"D", 15}, {"E", 15},
                                            {"F", 8},  {"G", 8},  {"E1", 8}, {"H", 6},  {"L", 4}};
    std::set<int> listDefaultDiffers;
    for (int m = 0; m < kModels; ++m) {
        SCOPED_TRACE(m);
        const int max = maxByFrame.at(listCell(m, MCOL_FRAME));
        const double kw = power(m);
        // Power thresholds give the same maximum as the frame: 30 kW gives 8, 200 kW gives 6 and
        // 300 kW gives 4.
        const int maxByPower = kw <= 22 ? 15 : kw <= 132 ? 8 : kw <= 280 ? 6 : 4;
        EXPECT_EQ(max, maxByPower);
        const QString range = QStringLiteral("1KHz~%1KHz").arg(max);
        // The default depends on the maximum only: 6 for a 15 kHz maximum, 3 for every other
        // maximum.
        EXPECT_EQ(paramCell(p, m, PCOL_DEFAULT), QString::number(max == 15 ? 6 : 3));
        EXPECT_EQ(paramCell(p, m, PCOL_MIN), QStringLiteral("1"));
        EXPECT_EQ(paramCell(p, m, PCOL_MAX), QString::number(max));
        EXPECT_EQ(paramCell(p, m, PCOL_RANGE), range);
        EXPECT_EQ(paramCell(p, m, PCOL_DESCRIPTION), range);
        EXPECT_EQ(listCell(m, MCOL_CARRIER_RANGE), range);
        // Collects the rows where the list's own default text disagrees with the applied default
        // plus "KHz".
        if (listCell(m, MCOL_CARRIER_DEFAULT) != paramCell(p, m, PCOL_DEFAULT) + QLatin1String("KHz"))
            listDefaultDiffers.insert(m);
    }
    const auto sizes = classSizes([&](int m) { return paramCell(p, m, PCOL_MAX); });
    // 15 + 18 + 10 + 8 = 51. These are the same classes as the list's carrier ranges.
    EXPECT_EQ(sizes, (std::map<QString, int>{{"15", 15}, {"8", 18}, {"6", 10}, {"4", 8}}));
    // The list's own carrier default differs from the applied one for the
    // frame "L" models and for model 47.
    EXPECT_EQ(listDefaultDiffers, (std::set<int>{26, 27, 28, 29, 43, 44, 45, 46, 47}));
}

TEST(ModelTables, VoltageBoostFallsWithPower)
{
    const ModelParam& p = param("g_strModelP06_08");
    for (int m = 0; m < kModels; ++m) {
        const double kw = power(m);
        // For example, 4 kW gives "3.0", 5.5 kW gives "2.0", 18.5 kW gives "1.0" and 30 kW gives
        // "0.0".
        const char* boost = kw <= 4 ? "3.0" : kw <= 15 ? "2.0" : kw <= 22 ? "1.0" : "0.0";
        EXPECT_EQ(paramCell(p, m, PCOL_DEFAULT), text(boost)) << m;
        EXPECT_EQ(paramCell(p, m, PCOL_MIN), QStringLiteral("0.0")) << m;
        EXPECT_EQ(paramCell(p, m, PCOL_MAX), QStringLiteral("30.0")) << m;
    }
    const auto sizes = classSizes([&](int m) { return paramCell(p, m, PCOL_DEFAULT); });
    // The four counts add up to 51.
    EXPECT_EQ(sizes, (std::map<QString, int>{{"3.0", 9}, {"2.0", 4}, {"1.0", 2}, {"0.0", 36}}));
}

TEST(ModelTables, BrakeAndStallPointsMatchTheModelList)
{
    // The parameter table, the two list columns it must match, and the expected minimum for each
    // rated voltage.
    struct Case { const char* table; int rangeColumn; int defaultColumn; std::map<QString, QString> minByVoltage; };
    const Case cases[] = {
        {"g_strModelP03_17", MCOL_BRAKE_RANGE, MCOL_BRAKE_DEFAULT, {{"220", "350"}, {"380", "650"}, {"660", "1000"}}},
        {"g_strModelP12_03", MCOL_STALL_RANGE, MCOL_STALL_DEFAULT, {{"220", "350"}, {"380", "750"}, {"660", "1000"}}},
    };
    for (const Case& c : cases) {
        const ModelParam& p = param(c.table);
        for (int m = 0; m < kModels; ++m) {
            SCOPED_TRACE(m);
            const QString dflt = paramCell(p, m, PCOL_DEFAULT);
            const QString min = paramCell(p, m, PCOL_MIN);
            // With minimum "650" and default "780" the range is "650V~780V". The maximum equals
            // the default, so the default is the top of its range.
            const QString range = min + QLatin1String("V~") + dflt + QLatin1Char('V');
            EXPECT_EQ(min, c.minByVoltage.at(listCell(m, MCOL_RATED_VOLTAGE))) << c.table;
            EXPECT_EQ(paramCell(p, m, PCOL_MAX), dflt) << c.table;
            EXPECT_EQ(paramCell(p, m, PCOL_RANGE), range) << c.table;
            EXPECT_EQ(paramCell(p, m, PCOL_DESCRIPTION), range) << c.table;
            EXPECT_EQ(listCell(m, c.rangeColumn), range) << c.table;
            EXPECT_EQ(listCell(m, c.defaultColumn), dflt + QLatin1Char('V')) << c.table;
        }
    }
}

// P10_13 defaults to "0" for model 0, "1" for model 1 and "2" for every later model.
TEST(ModelTables, ModelCodeDefaultIsZeroOneOrTwo)
{
    const ModelParam& p = param("g_strModelP10_13");
    for (int m = 0; m < kModels; ++m)
        EXPECT_EQ(paramCell(p, m, PCOL_DEFAULT), QString::number(m < 2 ? m : 2)) << m;
}
