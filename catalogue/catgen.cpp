// Build-time generator: turns the table data files (UTF-8, one row per line,
// cells separated by TAB) into constant C++ arrays.
//
//   catgen tables <out.cpp> <out.h> <file.tsv>...
//       one array per file, named after the file: g_n* files hold ints,
//       every other file texts. The header declares them with their sizes.
//   catgen texts <out.cpp> <out.h> <file.tsv>...
//       the same without pointers, so that nothing of the tables is
//       relocated when a program starts: the distinct texts of all the
//       files stand in one UTF-8 pool (each ended by a zero), and a text
//       table <name> holds the position of each cell's text in it, with
//       <name>_utf8 pointing at the pool. The texts also stand in one
//       UTF-16 pool, with the positions in <name>_textAt and <name>_texts
//       pointing at the pool; a program takes these texts as they stand,
//       without converting or copying them.
//   catgen registry <out.cpp> <versiondir>...
//       the table of full-edition user versions (FullCatalogueVersion) for
//       the version folders given (V209 -> "V2.09").
//   catgen compact-registry <out.cpp> <versiondir>...
//       the same for the compact edition (CompactCatalogueVersion): per
//       folder the menu and group tables P01..P05, P07 of both speed sets
//       and g_nRowCountCompact<folder>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Table
{
    std::string name;
    bool ints = false;
    std::vector<std::vector<std::string>> rows;
    size_t columns = 0;
};

[[noreturn]] void fail(const std::string& message)
{
    std::cerr << "catgen: " << message << '\n';
    std::exit(1);
}

Table readTable(const fs::path& file)
{
    Table t;
    t.name = file.stem().string();
    t.ints = t.name.rfind("g_n", 0) == 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        fail("cannot read " + file.string());
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = file.string() + ":" + std::to_string(lineNo);
        if (!line.empty() && line.back() == '\r')
            fail(where + ": CR in a data file (line ends must be LF)");
        if (line.find('"') != std::string::npos || line.find('|') != std::string::npos)
            fail(where + ": a cell holds '\"' or '|'");
        std::vector<std::string> cells;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (t.rows.empty())
            t.columns = cells.size();
        else if (cells.size() != t.columns)
            fail(where + ": " + std::to_string(cells.size()) + " cells where the first row has " +
                 std::to_string(t.columns));
        if (t.ints)
            for (const std::string& c : cells)
                if (c.empty() || c.find_first_not_of("-0123456789") != std::string::npos)
                    fail(where + ": not an integer: '" + c + "'");
        t.rows.push_back(std::move(cells));
    }
    if (t.rows.empty())
        fail(file.string() + ": empty table");
    return t;
}

std::string literal(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c < 0x20 || c >= 0x80) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        } else if (c == '?')
            out += "\\?";
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// The UTF-16 code units of a UTF-8 text.
std::u16string utf16(const std::string& s, const std::string& where)
{
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0))
            fail(where + ": not UTF-8");
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80)
                fail(where + ": not UTF-8");
            cp = (cp << 6) | (d & 0x3F);
        }
        i += static_cast<size_t>(extra) + 1;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// A string literal of the text followed by a zero byte.
std::string literal0(const std::string& s)
{
    std::string out = literal(s);
    out.insert(out.size() - 1, "\\000");
    return out;
}

// A UTF-16 string literal of the text followed by a zero code unit.
std::string literal16(const std::u16string& s)
{
    std::string out = "u\"";
    for (char16_t c : s) {
        if (c == u'\\')
            out += "\\\\";
        else if (c == u'"')
            out += "\\\"";
        else if (c == u'?')
            out += "\\?";
        else if (c >= 0x20 && c < 0x7F)
            out += static_cast<char>(c);
        else {
            // A hexadecimal escape runs on while digits follow: the literal
            // ends after it and the next one goes on.
            char buf[16];
            std::snprintf(buf, sizeof buf, "\\x%04x\" u\"", static_cast<unsigned>(c));
            out += buf;
        }
    }
    return out + "\\000\"";
}

void writeIfChanged(const fs::path& path, const std::string& text)
{
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::stringstream ss;
        ss << old.rdbuf();
        if (ss.str() == text)
            return;
    }
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        fail("cannot write " + path.string());
}

int tables(const fs::path& outCpp, const fs::path& outH, const std::vector<fs::path>& files, bool withTexts)
{
    std::ostringstream h, cpp, pool, positions, pool8;
    const std::string poolName = outH.stem().string() + "_texts";
    const std::string pool8Name = outH.stem().string() + "_utf8";
    h << "#pragma once\n// Generated from the table data files; do not edit.\n\n";
    cpp << "// Generated from the table data files; do not edit.\n#include \"" << outH.filename().string()
        << "\"\n\n";
    if (withTexts)
        h << "extern const char16_t " << poolName << "[];\n"
          << "extern const char " << pool8Name << "[];\n";
    std::map<std::u16string, size_t> textAt;
    size_t poolSize = 0;
    std::map<std::string, size_t> cellAt;
    size_t pool8Size = 0;
    std::set<std::string> names;
    for (const fs::path& file : files) {
        const Table t = readTable(file);
        if (!names.insert(t.name).second)
            fail("two tables named " + t.name);
        const size_t n = t.rows.size() * t.columns;
        const bool offsets = withTexts && !t.ints;
        const char* type = t.ints ? "int" : offsets ? "unsigned" : "char* const";
        h << "extern const " << type << ' ' << t.name << '[' << n << "];\n"
          << "constexpr int " << t.name << "_rows = " << t.rows.size() << ";\n"
          << "constexpr int " << t.name << "_columns = " << t.columns << ";\n";
        cpp << "const " << type << ' ' << t.name << '[' << n << "] = {\n";
        for (const auto& row : t.rows) {
            cpp << "   ";
            for (const std::string& c : row) {
                if (!offsets) {
                    cpp << ' ' << (t.ints ? c : literal(c)) << ',';
                    continue;
                }
                auto it = cellAt.find(c);
                if (it == cellAt.end()) {
                    it = cellAt.emplace(c, pool8Size).first;
                    pool8 << "    " << literal0(c) << "\n";
                    pool8Size += c.size() + 1;
                }
                cpp << ' ' << it->second << ',';
            }
            cpp << '\n';
        }
        cpp << "};\n\n";
        if (!withTexts || t.ints)
            continue;
        h << "inline constexpr const char* " << t.name << "_utf8 = " << pool8Name << ";\n"
          << "extern const unsigned " << t.name << "_textAt[" << n << "];\n"
          << "inline constexpr const char16_t* " << t.name << "_texts = " << poolName << ";\n";
        positions << "const unsigned " << t.name << "_textAt[" << n << "] = {\n";
        int line = 0;
        for (const auto& row : t.rows) {
            for (const std::string& c : row) {
                const std::u16string text = utf16(c, file.string());
                auto it = textAt.find(text);
                if (it == textAt.end()) {
                    it = textAt.emplace(text, poolSize).first;
                    pool << "    " << literal16(text) << "\n";
                    poolSize += text.size() + 1;
                }
                if (line % 16 == 0)
                    positions << "   ";
                positions << ' ' << it->second << ',';
                if (++line % 16 == 0)
                    positions << '\n';
            }
        }
        positions << "\n};\n\n";
    }
    if (withTexts) {
        if (poolSize >= 0xFFFFFFFFu || pool8Size >= 0xFFFFFFFFu)
            fail("the texts of " + outH.string() + " do not fit one pool");
        cpp << "const char " << pool8Name << "[] =\n" << (pool8Size ? pool8.str() : "    \"\"\n") << "    ;\n\n"
            << "const char16_t " << poolName << "[] =\n" << (poolSize ? pool.str() : "    u\"\"\n") << "    ;\n\n"
            << positions.str();
    }
    writeIfChanged(outH, h.str());
    writeIfChanged(outCpp, cpp.str());
    return 0;
}

std::string versionText(const std::string& part)  // "V209" -> "V2.09"
{
    if (part.size() != 4 || part[0] != 'V')
        fail("version folder " + part + " is not named V<digit><digit><digit>");
    return part.substr(0, 2) + "." + part.substr(2);
}

int registry(const fs::path& outCpp, const std::vector<fs::path>& dirs)
{
    std::ostringstream cpp;
    cpp << "// Generated from the catalogue folders; do not edit.\n"
           "#include \"catalogue/CatalogueTables.h\"\n#include \"catalogue/CatalogueData.h\"\n\n#include <cstring>\n\n"
           "namespace {\n\nconst FullCatalogueVersion g_versions[] = {\n";
    for (const fs::path& dir : dirs) {
        const std::string part = dir.filename().string();
        auto table = [&](const std::string& name) {
            if (!fs::exists(dir / (name + ".tsv")))
                return std::string("{}");
            return "CONST_TABLE(" + name + ")";
        };
        auto set = [&](char speed) {
            const std::string prefix = "g_strCat" + part + speed + "_";
            std::string s = "{" + table(prefix + "Menu") + ", {";
            for (int g = 0; g <= 18; ++g) {
                char buf[16];
                std::snprintf(buf, sizeof buf, "P%02d", g);
                if (!fs::exists(dir / (prefix + buf + ".tsv")))
                    fail(part + ": missing " + prefix + buf);
                s += table(prefix + buf) + (g < 18 ? ", " : "");
            }
            s += "}, " + table(prefix + "P08Alt") + ", " + table(prefix + "P09Alt") + ", " +
                 table(prefix + "P15Alt") + "}";
            return s;
        };
        cpp << "    {\"" << versionText(part) << "\", \"" << part << "\", g_nRowCount" << part << ",\n     "
            << set('N') << ",\n     " << set('H') << "},\n";
    }
    cpp << "    {nullptr, nullptr, nullptr, {}, {}},\n};\n\n} // namespace\n\n"
           "const FullCatalogueVersion* FullCatalogueVersions()\n{\n    return g_versions;\n}\n\n"
           "const FullCatalogueVersion* FindFullCatalogue(const char* userVersion)\n{\n"
           "    if (!userVersion)\n        return nullptr;\n"
           "    for (const FullCatalogueVersion* v = g_versions; v->userVersion; ++v)\n"
           "        if (std::strcmp(v->userVersion, userVersion) == 0)\n            return v;\n"
           "    return nullptr;\n}\n";
    writeIfChanged(outCpp, cpp.str());
    return 0;
}

int compactRegistry(const fs::path& outCpp, const std::vector<fs::path>& dirs)
{
    static const char* const kGroups[] = {"P01", "P02", "P03", "P04", "P05", "P07"};
    std::ostringstream cpp;
    cpp << "// Generated from the compact catalogue folders; do not edit.\n"
           "#include \"catalogue/CatalogueTables.h\"\n#include \"catalogue/CompactCatalogueData.h\"\n\n#include <cstring>\n\n"
           "namespace {\n\nconst CompactCatalogueVersion g_compactVersions[] = {\n";
    for (const fs::path& dir : dirs) {
        const std::string part = dir.filename().string();
        auto table = [&](const std::string& name) {
            if (!fs::exists(dir / (name + ".tsv")))
                fail(part + ": missing " + name);
            return "CONST_TABLE(" + name + ")";
        };
        auto set = [&](char speed) {
            const std::string prefix = "g_strCompactCat" + part + speed + "_";
            std::string s = "{" + table(prefix + "Menu") + ", {";
            for (size_t g = 0; g < std::size(kGroups); ++g)
                s += table(prefix + kGroups[g]) + (g + 1 < std::size(kGroups) ? ", " : "");
            return s + "}}";
        };
        const std::string counts = "g_nRowCountCompact" + part;
        if (!fs::exists(dir / (counts + ".tsv")))
            fail(part + ": missing " + counts);
        cpp << "    {\"" << versionText(part) << "\", \"" << part << "\", " << counts << ",\n     " << set('N')
            << ",\n     " << set('H') << "},\n";
    }
    cpp << "    {nullptr, nullptr, nullptr, {}, {}},\n};\n\n} // namespace\n\n"
           "const CompactCatalogueVersion* CompactCatalogueVersions()\n{\n    return g_compactVersions;\n}\n\n"
           "const CompactCatalogueVersion* FindCompactCatalogue(const char* userVersion)\n{\n"
           "    if (!userVersion)\n        return nullptr;\n"
           "    for (const CompactCatalogueVersion* v = g_compactVersions; v->userVersion; ++v)\n"
           "        if (std::strcmp(v->userVersion, userVersion) == 0)\n            return v;\n"
           "    return nullptr;\n}\n";
    writeIfChanged(outCpp, cpp.str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 3 && (args[0] == "tables" || args[0] == "texts"))
        return tables(args[1], args[2], std::vector<fs::path>(args.begin() + 3, args.end()), args[0] == "texts");
    if (args.size() >= 2 && args[0] == "registry")
        return registry(args[1], std::vector<fs::path>(args.begin() + 2, args.end()));
    if (args.size() >= 2 && args[0] == "compact-registry")
        return compactRegistry(args[1], std::vector<fs::path>(args.begin() + 2, args.end()));
    fail("usage: catgen tables|texts <out.cpp> <out.h> <file.tsv>... | catgen registry <out.cpp> <dir>... | "
         "catgen compact-registry <out.cpp> <dir>...");
}
