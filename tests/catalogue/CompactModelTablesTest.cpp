// The compact edition's drive-model list and its seven model-dependent
// parameter tables: their shape, the model order they share with the
// launcher's list, the correspondence between list and tables, and each model
// row against the catalogue rows that it replaces.
#include "tests/catalogue/CatalogueChecks.h"
#include "catalogue/CatalogueTables.h"
#include "catalogue/CompactCatalogueData.h"
#include "platform/Crt.h"
#include "launcher/LauncherModelTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace catcheck;

namespace {

constexpr int kModels = 11;
constexpr int kColumns = 27;
constexpr int kRowStart = 2;  // model table column of ParamRow column 0

enum {
    MCOL_NUMBER = 0, MCOL_MODEL = 1, MCOL_FRAME = 2, MCOL_DRIVE_TYPE = 3, MCOL_VOLTAGE_RANGE = 5,
    MCOL_RATED_VOLTAGE = 6, MCOL_CURRENT_RANGE = 8, MCOL_RATED_CURRENT = 9, MCOL_POWER = 12,
    MCOL_CARRIER_RANGE = 14, MCOL_CARRIER_DEFAULT = 15, MCOL_BOOST_RANGE = 17, MCOL_BOOST_DEFAULT = 18,
    MCOL_BRAKE_RANGE = 20, MCOL_BRAKE_DEFAULT = 21, MCOL_STALL_RANGE = 23, MCOL_STALL_DEFAULT = 24
};

const ConstTable kList = CATCHECK_TABLE(g_strCompactModelList);

// One model-dependent parameter: its table, its group position in the compact
// order (P01 0, P03 2, P05 4) and the work-table row it replaces.
struct ModelParam
{
    const char* code;
    ConstTable table;
    int group;
    int row;
};

const ModelParam kParams[] = {
    {"P01.12", CATCHECK_TABLE(g_strCompactModelP01_12), 0, 11},
    {"P01.13", CATCHECK_TABLE(g_strCompactModelP01_13), 0, 12},
    {"P01.20", CATCHECK_TABLE(g_strCompactModelP01_20), 0, 19},
    {"P01.21", CATCHECK_TABLE(g_strCompactModelP01_21), 0, 20},
    {"P03.09", CATCHECK_TABLE(g_strCompactModelP03_09), 2, 8},
    {"P03.14", CATCHECK_TABLE(g_strCompactModelP03_14), 2, 13},
    {"P05.23", CATCHECK_TABLE(g_strCompactModelP05_23), 4, 22},
};

std::string ListCell(int m, int c) { return kList.cell(m, c); }
std::string ParamCell(const ModelParam& p, int m, int pcol) { return p.table.cell(m, kRowStart + pcol); }

const ModelParam& Param(const std::string& code)
{
    for (const ModelParam& p : kParams)
        if (code == p.code)
            return p;
    ADD_FAILURE() << "no model table for " << code;
    return kParams[0];
}

const char* const kVersionTexts[] = {"V2.04", "V2.03", "V2.02"};

} // namespace

TEST(CompactModelTables, ShapesAndModelOrder)
{
    ASSERT_EQ(kList.rows, kModels);
    ASSERT_EQ(kList.columns, kColumns);
    for (const ModelParam& p : kParams) {
        SCOPED_TRACE(p.code);
        ASSERT_EQ(p.table.rows, kModels);
        ASSERT_EQ(p.table.columns, kColumns);
    }
    std::set<std::string> models;
    for (int m = 0; m < kModels; ++m) {
        EXPECT_EQ(ListCell(m, MCOL_NUMBER), std::to_string(m));
        EXPECT_EQ(ListCell(m, MCOL_MODEL).compare(0, 6, "LQ600-"), 0) << ListCell(m, MCOL_MODEL);
        models.insert(ListCell(m, MCOL_MODEL));
        for (const ModelParam& p : kParams) {
            EXPECT_EQ(p.table.cell(m, 0), std::to_string(m)) << p.code;
            EXPECT_EQ(p.table.cell(m, 1), ListCell(m, MCOL_MODEL)) << p.code << " model " << m;
        }
    }
    EXPECT_EQ(models.size(), static_cast<size_t>(kModels));
    EXPECT_EQ(ListCell(7, MCOL_MODEL), "LQ600-AB040");
    EXPECT_EQ(ListCell(10, MCOL_MODEL), "LQ600-A4022");
}

// The launcher offers the same models in the same order with the same texts,
// so the index it stores picks the same model here.
TEST(CompactModelTables, SameModelsAsTheLauncherList)
{
    constexpr int launcherColumns = 6;
    ASSERT_EQ(static_cast<int>(sizeof g_strLauncherModels600 / sizeof g_strLauncherModels600[0]),
              kModels * launcherColumns);
    const int ours[launcherColumns] = {MCOL_NUMBER, MCOL_MODEL, MCOL_FRAME, MCOL_RATED_VOLTAGE, MCOL_RATED_CURRENT,
                                       MCOL_POWER};
    for (int m = 0; m < kModels; ++m)
        for (int c = 0; c < launcherColumns; ++c)
            EXPECT_EQ(ListCell(m, ours[c]), g_strLauncherModels600[m * launcherColumns + c])
                << "model " << m << " column " << ours[c];
}

TEST(CompactModelTables, ListColumns)
{
    const std::set<int> empty = {4, 7, 10, 11, 13, 16, 19, 22, 25, 26};
    for (int m = 0; m < kModels; ++m) {
        SCOPED_TRACE("model " + std::to_string(m));
        for (int c = 0; c < kColumns; ++c)
            EXPECT_EQ(ListCell(m, c).empty(), empty.count(c) > 0) << "column " << c << " '" << ListCell(m, c) << "'";
        EXPECT_EQ(ListCell(m, MCOL_DRIVE_TYPE), "G_DRIVE");
        EXPECT_TRUE(ListCell(m, MCOL_FRAME) == "A" || ListCell(m, MCOL_FRAME) == "B" || ListCell(m, MCOL_FRAME) == "C");
        EXPECT_EQ(ListCell(m, MCOL_CARRIER_RANGE), "1KHz~15KHz");
        EXPECT_EQ(ListCell(m, MCOL_CARRIER_DEFAULT), "6KHz");
        EXPECT_EQ(ListCell(m, MCOL_BOOST_RANGE), "0.0%~30.0%");
        // The voltage class decides the voltage range and the brake and stall columns.
        const bool low = ListCell(m, MCOL_RATED_VOLTAGE) == "220";
        EXPECT_TRUE(low || ListCell(m, MCOL_RATED_VOLTAGE) == "380");
        EXPECT_EQ(ListCell(m, MCOL_VOLTAGE_RANGE), low ? "0V~240V" : "0V~480V");
        EXPECT_EQ(ListCell(m, MCOL_BRAKE_RANGE), low ? "350V~390V" : "650V~780V");
        EXPECT_EQ(ListCell(m, MCOL_BRAKE_DEFAULT), low ? "390" : "780");
        EXPECT_EQ(ListCell(m, MCOL_STALL_RANGE), low ? "350V~370V" : "750V~780V");
        EXPECT_EQ(ListCell(m, MCOL_STALL_DEFAULT), low ? "370" : "780");
        // The current range carries its unit after the lower bound only; the rated current has one decimal.
        EXPECT_EQ(ListCell(m, MCOL_CURRENT_RANGE).compare(0, 5, "0.1A~"), 0);
        EXPECT_EQ(Decimals(ListCell(m, MCOL_RATED_CURRENT)), 1);
    }
}

// The list holds the same ratings as the model tables, which are what the
// loader applies.
TEST(CompactModelTables, ListMatchesTheModelTables)
{
    for (int m = 0; m < kModels; ++m) {
        SCOPED_TRACE("model " + std::to_string(m));
        EXPECT_EQ(ListCell(m, MCOL_VOLTAGE_RANGE), ParamCell(Param("P01.12"), m, PCOL_RANGE));
        EXPECT_EQ(ListCell(m, MCOL_RATED_VOLTAGE), ParamCell(Param("P01.12"), m, PCOL_DEFAULT));
        EXPECT_EQ(ListCell(m, MCOL_CURRENT_RANGE), ParamCell(Param("P01.13"), m, PCOL_RANGE));
        EXPECT_EQ(ListCell(m, MCOL_RATED_CURRENT), ParamCell(Param("P01.13"), m, PCOL_DEFAULT));
        EXPECT_EQ(ListCell(m, MCOL_CARRIER_RANGE), ParamCell(Param("P01.20"), m, PCOL_RANGE));
        EXPECT_EQ(ListCell(m, MCOL_CARRIER_DEFAULT), ParamCell(Param("P01.20"), m, PCOL_DEFAULT) + "KHz");
        EXPECT_EQ(ListCell(m, MCOL_BOOST_RANGE), ParamCell(Param("P01.21"), m, PCOL_RANGE));
        EXPECT_EQ(ListCell(m, MCOL_BOOST_DEFAULT), ParamCell(Param("P01.21"), m, PCOL_DEFAULT) + "%");
        EXPECT_EQ(ListCell(m, MCOL_BRAKE_RANGE), ParamCell(Param("P03.09"), m, PCOL_RANGE));
        EXPECT_EQ(ListCell(m, MCOL_BRAKE_DEFAULT), ParamCell(Param("P03.09"), m, PCOL_DEFAULT));
        EXPECT_EQ(ListCell(m, MCOL_STALL_RANGE), ParamCell(Param("P03.14"), m, PCOL_RANGE));
        EXPECT_EQ(ListCell(m, MCOL_STALL_DEFAULT), ParamCell(Param("P03.14"), m, PCOL_DEFAULT));
    }
}

// Every model row is a complete ParamRow of its parameter: default text =
// default, range text three times (range, scale reference, description),
// empty run and spare cells, the replaced row as index and V2.02's sequence
// number, limits that hold the default with the decimals of the step, and a
// range text whose bounds are the limits.
TEST(CompactModelTables, ModelRows)
{
    const ConstTable* v202 = FindCompactCatalogue("V2.02") ? FindCompactCatalogue("V2.02")->normal.groups : nullptr;
    ASSERT_NE(v202, nullptr);
    for (const ModelParam& p : kParams) {
        SCOPED_TRACE(p.code);
        const ConstTable& cat = v202[p.group];
        const std::string seq = Cell(cat, RowOf(cat, p.code), PCOL_SEQ);
        std::set<std::string> defaults;
        for (int m = 0; m < kModels; ++m) {
            SCOPED_TRACE("model " + std::to_string(m));
            auto cell = [&](int c) { return ParamCell(p, m, c); };
            EXPECT_EQ(cell(PCOL_CODE), p.code);
            EXPECT_EQ(cell(PCOL_CODE_EN), p.code);
            EXPECT_EQ(cell(PCOL_INDEX), std::to_string(p.row));
            EXPECT_EQ(cell(PCOL_SEQ), seq);
            EXPECT_EQ(cell(PCOL_DEFAULT_TEXT), cell(PCOL_DEFAULT));
            EXPECT_EQ(cell(PCOL_SCALE_REF), cell(PCOL_RANGE));
            EXPECT_EQ(cell(PCOL_DESCRIPTION), cell(PCOL_RANGE));
            for (int c : {PCOL_READ_BLOCK, PCOL_WRITE_BLOCK, PCOL_SPARE11, PCOL_SPARE14, PCOL_SHORTCUT, PCOL_SPARE18})
                EXPECT_EQ(cell(c), "") << "column " << c;
            EXPECT_EQ(std::string(p.table.cell(m, 25)) + p.table.cell(m, 26), "");
            for (int c : {PCOL_NAME, PCOL_UNIT, PCOL_CHANGE_MODE, PCOL_NAME_EN, PCOL_RANGE_EN, PCOL_DESCRIPTION_EN})
                EXPECT_EQ(cell(c), ParamCell(p, 0, c)) << "column " << c << " differs between models";
            const std::string d = cell(PCOL_DEFAULT), lo = cell(PCOL_MIN), hi = cell(PCOL_MAX);
            ASSERT_TRUE(IsDecimal(d) && IsDecimal(lo) && IsDecimal(hi)) << lo << " " << d << " " << hi;
            const double vd = crt::atof(d.c_str()), vlo = crt::atof(lo.c_str()), vhi = crt::atof(hi.c_str());
            EXPECT_LE(vlo, vd);
            EXPECT_LE(vd, vhi);
            if (std::string(p.code) == "P03.09" || std::string(p.code) == "P03.14") {
                EXPECT_EQ(d, hi);
            }
            const int step = StepDecimals(cell(PCOL_UNIT));
            for (const std::string& number : {d, lo, hi})
                EXPECT_EQ(Decimals(number), step) << number;
            const std::string range = cell(PCOL_RANGE);
            const size_t tilde = range.find('~');
            ASSERT_NE(tilde, std::string::npos) << range;
            EXPECT_DOUBLE_EQ(crt::atof(range.c_str()), vlo) << range;
            EXPECT_DOUBLE_EQ(crt::atof(range.c_str() + tilde + 1), vhi) << range;
            defaults.insert(d);
        }
        // The model code reported in P05.23 tells every model apart.
        if (std::string(p.code) == "P05.23") {
            EXPECT_EQ(defaults.size(), static_cast<size_t>(kModels));
        }
    }
}

// Against the rows they replace in all six catalogue tables of their group:
// same code, name, index, English code and name and empty run and spare
// cells; the model rows differ only in the default text, the scale reference,
// the model's default, limits and range texts, the unit of P01.21 ("0.1"
// against "0.1%"), the change mode of P01.20 and P01.21 ("Run&Stop" against
// "RUN & STOP"), the English range texts of P01.12 in the high-speed tables
// ("0V~690V" against "0V~480V") and the sequence number of later versions.
TEST(CompactModelTables, AgainstTheCatalogueRows)
{
    for (const char* version : kVersionTexts)
        for (bool high : {false, true}) {
            const CompactCatalogueVersion* v = FindCompactCatalogue(version);
            ASSERT_NE(v, nullptr);
            for (const ModelParam& p : kParams) {
                SCOPED_TRACE(std::string(version) + (high ? " H " : " N ") + p.code);
                const ConstTable& cat = (high ? v->high : v->normal).groups[p.group];
                ASSERT_GT(cat.rows, p.row);
                const std::string code = p.code;
                std::set<int> allowed = {PCOL_DEFAULT_TEXT, PCOL_DEFAULT, PCOL_MIN, PCOL_MAX, PCOL_RANGE,
                                         PCOL_DESCRIPTION, PCOL_SCALE_REF, PCOL_SEQ};
                if (code == "P01.21")
                    allowed.insert(PCOL_UNIT);
                if (code == "P01.20" || code == "P01.21") {
                    allowed.insert(PCOL_CHANGE_MODE);
                    EXPECT_EQ(Cell(cat, p.row, PCOL_CHANGE_MODE), "RUN & STOP");
                    EXPECT_EQ(ParamCell(p, 0, PCOL_CHANGE_MODE), "Run&Stop");
                }
                if (code == "P01.12" && high) {
                    allowed.insert(PCOL_RANGE_EN);
                    allowed.insert(PCOL_DESCRIPTION_EN);
                }
                for (int m = 0; m < kModels; ++m)
                    for (int c = 0; c < PCOL_COUNT; ++c)
                        if (!allowed.count(c)) {
                            EXPECT_EQ(ParamCell(p, m, c), Cell(cat, p.row, c)) << "model " << m << " column " << c;
                        }
                // The English range of P01.12 differs in the high-speed tables only.
                if (code == "P01.12") {
                    EXPECT_EQ(ParamCell(p, 0, PCOL_RANGE_EN) == Cell(cat, p.row, PCOL_RANGE_EN), !high);
                }
            }
        }
    // The sequence numbers the model rows carry are V2.02's; later versions number some rows higher.
    const ConstTable& p03 = FindCompactCatalogue("V2.04")->normal.groups[2];
    const ConstTable& p05v4 = FindCompactCatalogue("V2.04")->normal.groups[4];
    const ConstTable& p05v3 = FindCompactCatalogue("V2.03")->normal.groups[4];
    EXPECT_EQ(Cell(p03, 8, PCOL_SEQ), "67");
    EXPECT_EQ(Cell(p03, 13, PCOL_SEQ), "72");
    EXPECT_EQ(Cell(p05v4, 22, PCOL_SEQ), "153");
    EXPECT_EQ(Cell(p05v3, 22, PCOL_SEQ), "113");
}
