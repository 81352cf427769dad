/*
 * Reduces three sets of content files to one 64-bit sum each. Every function starts a fresh
 * IntegritySum from the same addend, loads its files one at a time and feeds them in, as binary
 * words for rule and map files and as numeric text fields for a scenario folder. A file that is
 * not found adds nothing and does not stop the run.
 */
#include "game/foundation/files/DataSums.h"

#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/IntegritySum.h"
#include "game/foundation/files/PackageConstants.h"
#include "game/foundation/files/RuleFiles.h"
#include "game/foundation/system/FileUtils.h"

#include <cstdlib>

namespace {

constexpr int kSummedRuleFiles = 17;

// Loads a disk file whole into a memory file, hiding a byte-order mark.
bool LoadWhole(const std::string& path, CWMemFile& out) {
    CWFile file;
    if (!file.OpenFlags(path, kFileRead | kFileBinary))
        return false;
    const uint32_t size = file.Size();
    // malloc(0) may return null, so an empty file asks for one byte and is not taken for a failed
    // allocation.
    auto* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!bytes)
        return false;
    const uint32_t got = file.Read(bytes, size);
    out.Close();
    out.Attach(bytes, got, true);
    return true;
}

} // namespace

void ChecksumLogisticsFiles(uint64_t& out) {
    IntegritySum sum(package::kSumAddend);
    for (int i = 0; i < kSummedRuleFiles; ++i) {
        FileSearch search;
        CWMemFile file;
        if (search.Start("Logistics\\", kRuleFileClasses[i].name, nullptr, 0) &&
            search.NextFile(file, false, nullptr))
            sum.AddWords(file);
        file.Close();
    }
    out = sum.Value();
}

void ChecksumMapFiles(const std::vector<std::string>& names, uint64_t& out) {
    IntegritySum sum(package::kSumAddend);
    // The sum's weight position carries on from one file to the next, so the order of the names
    // matters as well as the contents.
    for (const std::string& name : names) {
        FileSearch search;
        CWMemFile file;
        if (search.Start("Maps\\", name.c_str(), nullptr, 0) &&
            search.NextFile(file, true, nullptr))
            sum.AddWords(file);
        file.Close();
    }
    out = sum.Value();
}

void ChecksumScenarioFolder(const std::string& folder, uint64_t& out) {
    IntegritySum sum(package::kSumAddend);
    std::vector<std::string> names;
    ListScenarioFiles(folder, names);
    const std::string base = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
    for (const std::string& name : names) {
        CWMemFile file;
        if (LoadWhole(base + name, file))
            sum.AddTextLines(file);
        file.Close();
    }
    out = sum.Value();
}
