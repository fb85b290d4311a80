#pragma once
// The constant parameter tables, compiled from the data files beside this
// header (one file per table). Every table is rows x columns texts; the
// cell of row r and column c is entry r * columns + c. The tables hold no
// pointers, so that a program start relocates nothing of them: a table is
// the position of each cell's text in its pool of UTF-8 texts, and the
// position of the same text in a pool of UTF-16 texts, each text ended by a
// zero and ready to be used as it stands.

struct ConstTable
{
    const char* utf8 = nullptr;         // the pool of UTF-8 texts
    const unsigned* cellAt = nullptr;   // where each cell's text starts in it; nullptr: no table
    int rows = 0;
    int columns = 0;
    const char16_t* texts = nullptr;    // the pool of UTF-16 texts, nullptr when the table has none
    const unsigned* textAt = nullptr;   // where each cell's text starts in them

    const char* cell(int row, int column) const { return utf8 + cellAt[row * columns + column]; }
    bool exists() const { return cellAt != nullptr; }
    bool hasTexts() const { return texts && textAt; }
    // The UTF-16 text of a cell (only when hasTexts()).
    const char16_t* text(int row, int column) const { return texts + textAt[row * columns + column]; }
};

// A generated table by its name, with its sizes and its texts.
#define CONST_TABLE(name) ConstTable{name##_utf8, name, name##_rows, name##_columns, name##_texts, name##_textAt}

// One speed set of one user version of the full edition.
struct FullCatalogueSet
{
    ConstTable menu;
    ConstTable groups[19];  // P00 .. P18
    ConstTable p08Alt;
    ConstTable p09Alt;
    ConstTable p15Alt;      // absent before V2.03
};

// One user version of the full edition.
struct FullCatalogueVersion
{
    const char* userVersion;  // "V2.09"
    const char* namePart;     // "V209"
    const int* rowCounts;     // g_nRowCount<namePart>, 19 entries
    FullCatalogueSet normal;
    FullCatalogueSet high;
};

// The version whose user-version text is exactly userVersion, or nullptr.
const FullCatalogueVersion* FindFullCatalogue(const char* userVersion);
// All versions compiled in, ended by an entry with userVersion == nullptr.
const FullCatalogueVersion* FullCatalogueVersions();

// The parameter groups of the compact edition, in the order of its tables,
// row counts and sequence numbers.
inline constexpr int kCompactGroupCount = 6;
inline constexpr int kCompactGroupNumbers[kCompactGroupCount] = {1, 2, 3, 4, 5, 7};

// One speed set of one user version of the compact edition.
struct CompactCatalogueSet
{
    ConstTable menu;
    ConstTable groups[kCompactGroupCount];  // P01, P02, P03, P04, P05, P07
};

// One user version of the compact edition.
struct CompactCatalogueVersion
{
    const char* userVersion;  // "V2.04"
    const char* namePart;     // "V204"
    const int* rowCounts;     // g_nRowCountCompact<namePart>, one entry per group
    CompactCatalogueSet normal;
    CompactCatalogueSet high;
};

// The compact version whose user-version text is exactly userVersion, or nullptr.
const CompactCatalogueVersion* FindCompactCatalogue(const char* userVersion);
// All compact versions compiled in, ended by an entry with userVersion == nullptr.
const CompactCatalogueVersion* CompactCatalogueVersions();
