/*
 * Finds content files by name pattern across folders and packages and loads them into memory
 * files. Start clears the old state, then walks ContentSources in order, sending package paths to
 * SearchPackage and folders to SearchFolder; both append through AddResult. NextFile steps a
 * cursor through the collected paths, and LoadFoundFile turns a path into bytes. Source order is
 * result order, so the first result comes from the earliest source that has a match. Package reads
 * go through the global CurrentPackage, so OpenPackage is called before it is used.
 */
#include "game/foundation/files/FileSearch.h"

#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/ContentSources.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/PackageRegistry.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/files/RuleFiles.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>

bool MpDataLoading = false;

namespace {

// The find record of a file on disk, or an empty one.
WIN32_FIND_DATAA FindRecord(const std::string& path) {
    WIN32_FIND_DATAA record{};
    const HANDLE find = FindFirstFileA(path.c_str(), &record);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
    return record;
}

// The file name of a path; host folders may end in '/'.
std::string AfterLastBackslash(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsAbsolute(const std::string& folder) {
    return (folder.size() > 1 && folder[1] == ':') || (!folder.empty() && folder[0] == '/');
}

// Whether the user data folder is searched for this category.
bool SearchesUserFolder(bool hasCategory, const std::string& category) {
    if (!hasCategory)
        return false;
    // With UserFolderWide set, the user folder serves every named category but maps and logistics;
    // otherwise it serves scenarios only. The comparison is exact, including case and the trailing
    // backslash.
    if (UserFolderWide)
        return category != "Maps\\" && category != "Logistics\\";
    return category == "Scenarios\\";
}

} // namespace

// results_ and records_ grow together, while names_ skips unnamed results. ListFileNames uses one
// index for both names_ and records_, so unnamed results must come after all named ones, as the
// host's copy does in Start.
void FileSearch::AddResult(const std::string& path, const WIN32_FIND_DATAA& record, bool named) {
    if (named)
        names_.push_back(path);
    results_.push_back(named ? LowerText(path) : path);
    records_.push_back(record);
}

void FileSearch::SearchFolder(const std::string& folder, const std::string& pattern) {
    WIN32_FIND_DATAA record{};
    const HANDLE find = FindFirstFileA((folder + pattern).c_str(), &record);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        // Drops the "." and ".." entries, and with them every other name that begins with a dot.
        if (record.cFileName[0] != '.')
            AddResult(folder + record.cFileName, record, true);
    } while (FindNextFileA(find, &record));
    FindClose(find);
}

// Entries of a package source; their records carry the package's own times.
void FileSearch::SearchPackage(const std::string& package, const std::string& pattern) {
    if (!FileExists(package))
        return;
    OpenPackage(package);
    std::vector<std::string> entries;
    ListCurrentPackageEntries(pattern, entries);
    const WIN32_FIND_DATAA packageRecord = FindRecord(package);
    for (const std::string& entry : entries) {
        WIN32_FIND_DATAA record = packageRecord;
        record.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        record.nFileSizeHigh = 0;
        record.nFileSizeLow = CurrentPackage ? CurrentPackage->EntrySize(entry) : 0;
        std::memset(record.cFileName, 0, sizeof record.cFileName);
        const std::string name = AfterLastBackslash(entry);
        // The buffer was zeroed and at most its size less one is copied, so a long name is cut but
        // still ends in a zero byte.
        std::memcpy(record.cFileName, name.c_str(),
                    std::min(name.size(), sizeof record.cFileName - 1));
        AddResult(package + "\\" + entry, record, true);
    }
}

void FileSearch::SearchSources(const std::string& category, bool hasCategory,
                               const std::string& prefix, const char* subFolder, uint32_t flags,
                               int ruleClass) {
    const bool modsAllowed = !SearchBaseOnly && !(flags & kSearchSkipMods);
    const size_t first = (flags & kSearchSkipAddOns) ? static_cast<size_t>(AddOnPackageCount) : 0;
    for (size_t i = first; i < ContentSources.size(); ++i) {
        // Mod sources sit at the end of the list from FirstModSource on, so the loop can stop at
        // the first one. Rule class 2 stops here even when mods are otherwise allowed.
        if ((!modsAllowed || ruleClass == 2) && i >= static_cast<size_t>(FirstModSource))
            break;
        const std::string& source = ContentSources[i];
        // With this flag `subFolder` names a source rather than a folder, so a null one matches no
        // source. Start leaves it out of the prefix for the same reason.
        if ((flags & kSearchOneSource) && !(subFolder && EqualNoCase(source, subFolder)))
            continue;
        if (EqualNoCase(source, UserDataFolder) && !SearchesUserFolder(hasCategory, category))
            continue;
        if (IsPackagePath(source)) {
            // A package is searched by full entry name, so the folder goes into the pattern:
            // "Maps\" and "*.csv" become "Maps\*.csv".
            SearchPackage(source, prefix + pattern_);
            continue;
        }
        const std::string base = source.ends_with('\\') ? source : source + "\\";
        SearchFolder(base + prefix, pattern_);
    }
}

bool FileSearch::Start(const char* category, const char* pattern, const char* subFolder,
                       uint32_t flags) {
    records_.clear();
    results_.clear();
    names_.clear();
    cursor_ = 0;
    pattern_ = pattern ? pattern : "";
    const std::string folder = category ? category : "";
    // The class is looked up only while multiplayer data loads; otherwise 0 keeps both class 2
    // rules switched off.
    const int ruleClass = MpDataLoading ? RuleFileClassOf(LowerText(pattern_).c_str()) : 0;
    if (flags & kSearchFolderOnly) {
        SearchFolder(IsAbsolute(folder) ? folder : GameFolder + folder, pattern_);
        return !results_.empty();
    }
    std::string prefix = folder;
    if (subFolder && !(flags & kSearchOneSource))
        prefix += std::string(subFolder) + "\\";
    SearchSources(folder, category != nullptr, prefix, subFolder, flags, ruleClass);
    // Added last, so that a fresh NextFile call with `lastOnly` picks the host's copy over every
    // source.
    const std::string hostCopy = MpTransferFolder + pattern_;
    if (ruleClass == 2 && FileExists(hostCopy))
        AddResult(hostCopy, FindRecord(hostCopy), false);
    return !results_.empty();
}

namespace {

bool LoadPackageEntry(const std::string& path, CWMemFile& file, std::string* pathOut) {
    // The package path ends after the first ".vux" found past position 0. For
    // "data.vux\maps\a.csv" the match is at 4, so `end` is 8 and the entry name starts at 9, after
    // the backslash.
    const size_t end = LowerText(path).find(".vux", 1) + 4;
    const std::string entryName = end < path.size() ? path.substr(end + 1) : std::string();
    OpenPackage(path.substr(0, end));
    const PackageEntry* entry = CurrentPackage ? CurrentPackage->FindEntry(entryName) : nullptr;
    if (pathOut)
        *pathOut = entryName;
    uint8_t* bytes = entry ? CurrentPackage->ReadEntry(*entry, true) : nullptr;
    file.Attach(bytes, bytes ? entry->unpackedSize : 0, true);
    return bytes != nullptr;
}

bool LoadDiskFile(const std::string& path, CWMemFile& file, std::string* pathOut) {
    if (pathOut)
        *pathOut = path;
    CWFile disk;
    if (!disk.OpenFlags(path, kFileRead | kFileBinary))
        return false;
    const uint32_t size = disk.Size();
    auto* bytes = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!bytes)
        return false;
    file.Attach(bytes, disk.Read(bytes, size), true);
    return true;
}

} // namespace

bool FileSearch::NextFile(CWMemFile& file, bool lastOnly, std::string* pathOut) {
    file.Close();
    if (cursor_ >= ResultCount())
        return false;
    // Jumps only on an untouched search: with 5 results the cursor goes to 4, and the next call
    // finds nothing left. After an earlier read `lastOnly` has no effect.
    if (lastOnly && cursor_ == 0)
        cursor_ = ResultCount() - 1;
    const std::string& path = results_[static_cast<size_t>(cursor_)];
    // The load result is not passed on: true from NextFile means that a result was taken, not that
    // its bytes were read.
    LoadFoundFile(path, file, pathOut);
    ++cursor_;
    return true;
}

bool FileSearch::FirstFile(CWMemFile& file) {
    if (cursor_ == 0)
        return NextFile(file, false, nullptr);
    file.Close();
    return false;
}

std::string FileSearch::LastPath() const {
    return results_.empty() ? std::string() : results_.back();
}

void FileSearch::ListFileNames(std::vector<std::string>& out, bool newestFirst) const {
    std::vector<size_t> order(names_.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (newestFirst) {
        auto written = [this](size_t i) {
            const FILETIME& t = records_[i].ftLastWriteTime;
            return uint64_t{t.dwHighDateTime} << 32 | t.dwLowDateTime;
        };
        // The sort is stable, so files with equal write times keep their result order.
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return written(a) > written(b); });
    }
    for (size_t i : order)
        out.push_back(AfterLastBackslash(names_[i]));
}

void MakeFileSearch(const char* subFolder, const char* pattern, FileSearch& search,
                    const char* category, uint32_t flags) {
    search = FileSearch();
    search.Start(category, pattern, subFolder, flags);
}

void ExportFoundFile(const std::string& folder, const char* name, FileSearch& search) {
    CreateDirectoryA(folder.c_str(), nullptr);
    // Folder and name are joined as they are, so `folder` must bring its own trailing separator.
    const std::string path = folder + (name ? std::string(name) : search.Pattern());
    CWMemFile found;
    search.NextFile(found, true, nullptr);
    CWFile out;
    if (out.OpenFlags(path, kFileWrite | kFileCommit)) {
        std::string bytes(found.Size(), '\0');
        found.Rewind();
        found.Read(bytes.data(), found.Size());
        out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    found.Close();
}

bool LoadFoundFile(const std::string& path, CWMemFile& file, std::string* pathOut) {
    file.Close();
    const bool loaded = IsPackagePath(path) ? LoadPackageEntry(path, file, pathOut)
                                            : LoadDiskFile(path, file, pathOut);
    file.Rewind();
    return loaded;
}
