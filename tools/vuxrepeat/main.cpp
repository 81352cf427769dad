// vuxrepeat: copies a scenario folder and repeats each division's brigades
// k times in its scenario.csv. Every copy keeps its master identifier, takes
// the next free brigade numbers of its division and stands behind the
// original, one step further back for each copy. The other files of the
// folder are copied as they are.
//
//   vuxrepeat <scenario folder> <new scenario folder> <k>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Columns of a scenario row: the key's six levels start at column 2 (side,
// army, corps, division, brigade, regiment).
constexpr size_t kBrigade = 6;
constexpr size_t kFacingX = 10;
constexpr size_t kFacingZ = 11;
constexpr size_t kLocX = 12;
constexpr size_t kLocZ = 13;
constexpr size_t kRowFields = 14;
// World units between a brigade and its copy behind it.
constexpr double kStepBack = 500.0;

using Fields = std::vector<std::string>;

Fields Split(const std::string& line) {
    Fields fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, ','))
        fields.push_back(field);
    return fields;
}

std::string Join(const Fields& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i)
        line += (i ? "," : "") + fields[i];
    return line;
}

bool IsUnitRow(const Fields& f) {
    return f.size() >= kRowFields && f[0] == "Scen";
}

// Side, army, corps and division: the group a brigade belongs to.
std::string DivisionOf(const Fields& f) {
    return f[2] + "," + f[3] + "," + f[4] + "," + f[5];
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
}

// The copy `copy` (1..k-1) of a brigade row, `brigades` brigades on.
Fields CopyRow(Fields f, int copy, int brigades) {
    f[kBrigade] = std::to_string(std::atoi(f[kBrigade].c_str()) + copy * brigades);
    const double back = kStepBack * copy;
    f[kLocX] = Number(std::atof(f[kLocX].c_str()) - std::atof(f[kFacingX].c_str()) * back);
    f[kLocZ] = Number(std::atof(f[kLocZ].c_str()) - std::atof(f[kFacingZ].c_str()) * back);
    return f;
}

// Emits a division's rows, then its brigades' copies.
void FlushDivision(std::vector<Fields>& rows, int k, std::ostream& out) {
    int brigades = 0;
    for (const Fields& f : rows)
        brigades = std::max(brigades, std::atoi(f[kBrigade].c_str()));
    for (const Fields& f : rows)
        out << Join(f) << "\n";
    for (int copy = 1; copy < k; ++copy)
        for (const Fields& f : rows)
            if (std::atoi(f[kBrigade].c_str()) > 0)
                out << Join(CopyRow(f, copy, brigades)) << "\n";
    rows.clear();
}

bool RepeatRows(const std::filesystem::path& from, const std::filesystem::path& to, int k) {
    std::ifstream in(from);
    std::ofstream out(to);
    if (!in || !out)
        return false;
    std::string line;
    std::vector<Fields> division;
    std::string current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const Fields f = Split(line);
        if (!IsUnitRow(f)) {
            FlushDivision(division, k, out);
            out << line << "\n";
            continue;
        }
        if (DivisionOf(f) != current)
            FlushDivision(division, k, out);
        current = DivisionOf(f);
        division.push_back(f);
    }
    FlushDivision(division, k, out);
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::atoi(argv[3]) < 1) {
        std::cerr << "usage: vuxrepeat <scenario folder> <new scenario folder> <k>\n";
        return 2;
    }
    const std::filesystem::path from = argv[1];
    const std::filesystem::path to = argv[2];
    std::error_code error;
    std::filesystem::create_directories(to, error);
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
        const std::string name = entry.path().filename().string();
        if (name != "scenario.csv")
            std::filesystem::copy_file(entry.path(), to / name,
                                       std::filesystem::copy_options::overwrite_existing, error);
    }
    if (error || !RepeatRows(from / "scenario.csv", to / "scenario.csv", std::atoi(argv[3]))) {
        std::cerr << "vuxrepeat: " << (error ? error.message() : "scenario.csv not written")
                  << "\n";
        return 1;
    }
    return 0;
}
