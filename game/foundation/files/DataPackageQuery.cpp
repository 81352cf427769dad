// Name matching and the integrity check of a loaded package.
#include "game/foundation/files/DataPackage.h"

#include "game/foundation/files/IntegritySum.h"
#include "game/foundation/files/PathText.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Whether a lower-case entry name matches the wildcard pattern split at its
// first '*': it begins with the prefix and, unless the rest is "." or ".*",
// ends with the rest (found after the prefix). An empty rest matches all.
bool MatchesWildcard(const std::string& name, const std::string& prefix, const std::string& rest) {
    if (!name.starts_with(prefix))
        return false;
    if (rest.empty() || rest == "." || rest == ".*")
        return true;
    const size_t found = name.find(rest, prefix.size());
    return found != std::string::npos && found + rest.size() == name.size();
}

// The sub-folder of the prefix folder that holds the entry: the stored name
// up to the first backslash at or after the prefix, or the whole name.
std::string SubFolderOf(const std::string& stored, size_t prefixLength) {
    const size_t slash = stored.find('\\', prefixLength);
    return slash == std::string::npos ? stored : stored.substr(0, slash);
}

} // namespace

const PackageEntry* DataPackage::MatchEntries(const std::string& pattern,
                                              std::vector<std::string>& out) const {
    const std::string lower = LowerText(pattern);
    if (directory_.empty())
        return nullptr;
    const size_t star = lower.find('*');
    if (star == std::string::npos) {
        const PackageEntry* entry = FindEntry(lower);
        if (entry)
            out.push_back(pattern);
        return entry;
    }
    const std::string prefix = lower.substr(0, star);
    const std::string rest = lower.substr(star + 1);
    const PackageEntry* last = nullptr;
    for (const PackageEntry& entry : directory_) {
        const std::string name = LowerText(entry.name);
        // Records left out of the index, or replaced there by a later one of
        // the same name, are not listed.
        const auto indexed = index_.find(name);
        if (indexed == index_.end() || indexed->second != &entry ||
            !MatchesWildcard(name, prefix, rest))
            continue;
        last = &entry;
        if (rest != ".") {
            out.emplace_back(entry.name);
            continue;
        }
        const std::string folder = SubFolderOf(entry.name, prefix.size());
        if (std::find(out.begin(), out.end(), folder) == out.end())
            out.push_back(folder);
    }
    return last;
}

int DataPackage::VerifySum(uint64_t expected) const {
    if (!loaded_)
        return kSumNoMatch;
    if (static_cast<double>(image_.Size()) != storedLength_)
        return kSumBadLength;
    IntegritySum contents(0);
    for (const PackageEntry& entry : directory_) {
        if (!EntryIsSummed(entry.name))
            continue;
        uint8_t* bytes = ReadEntry(entry, true);
        if (!bytes)
            return kSumNoMatch;
        CWMemFile file;
        file.Attach(bytes, entry.unpackedSize, true);
        contents.AddTextLines(file);
        file.Close();
    }
    const uint64_t seed = PackageSumSeed(BuildTime());
    const bool stored = StoredSum() - seed - contents.Value() == 0;
    if (StoredSum() == expected)
        return stored ? kSumGood : kSumNoMatch;
    if (stored)
        return kSumContentsMatchStored;
    return expected - seed - contents.Value() == 0 ? kSumContentsMatchExpected : kSumNoMatch;
}
