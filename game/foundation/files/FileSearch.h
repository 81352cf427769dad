// The content search: every file matching a name pattern in one category
// folder over all content sources, handed out one by one as memory files.
#pragma once
#include "game/foundation/files/CWMemFile.h"
#include "platform/win32/Files.h"

#include <string>
#include <vector>

// Flag bits of FileSearch::Start.
enum FileSearchFlags : uint32_t {
    kSearchFolderOnly = 1, // the category folder itself, not the sources
    kSearchSkipAddOns = 2, // start at the base folder
    kSearchOneSource = 4,  // only the source named by the sub-folder argument
    kSearchSkipMods = 8,   // not the mod sources
};

class FileSearch {
public:
    FileSearch() = default;

    // Collects every match; true when there is at least one.
    bool Start(const char* category, const char* pattern, const char* subFolder, uint32_t flags);
    int ResultCount() const { return static_cast<int>(results_.size()); }
    // Loads the next result (with `lastOnly` on a fresh search: the last one)
    // whole into `file`; false when none is left.
    bool NextFile(CWMemFile& file, bool lastOnly, std::string* pathOut);
    bool FirstFile(CWMemFile& file);
    std::string LastPath() const;
    // The file names (after the last backslash) of the results that have
    // one, in result order or newest first.
    void ListFileNames(std::vector<std::string>& out, bool newestFirst) const;
    const std::string& Pattern() const { return pattern_; }

private:
    void AddResult(const std::string& path, const WIN32_FIND_DATAA& record, bool named);
    void SearchFolder(const std::string& folder, const std::string& pattern);
    void SearchPackage(const std::string& package, const std::string& pattern);
    void SearchSources(const std::string& category, bool hasCategory, const std::string& prefix,
                       const char* subFolder, uint32_t flags, int ruleClass);

    int cursor_ = 0;
    std::string pattern_;
    std::vector<WIN32_FIND_DATAA> records_;
    std::vector<std::string> results_;
    std::vector<std::string> names_;
};

// Set by the multiplayer scenario load while it reads its data: the battle
// rule files then never come from mods, and the host's copy comes last.
extern bool MpDataLoading;

// Constructs the search in place and starts it.
void MakeFileSearch(const char* subFolder, const char* pattern, FileSearch& search,
                    const char* category, uint32_t flags);
// Writes the search's last result (or its next one when it has been read
// from) to folder + name (the pattern without a name); an empty file when
// nothing was found.
void ExportFoundFile(const std::string& folder, const char* name, FileSearch& search);
// Loads a search result whole into `file`: a file on disk, or an entry of a
// data package (path "<package>.vux\<entry>"; `pathOut` then gets the entry's
// name, else the path). False when it cannot be read.
bool LoadFoundFile(const std::string& path, CWMemFile& file, std::string* pathOut = nullptr);
