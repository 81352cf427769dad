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
    void ListFileNames(std::vector<std::string>& out, bool newestFirst) const;

private:
    int cursor_ = 0;
    std::string pattern_;
    std::vector<WIN32_FIND_DATAA> records_;
    std::vector<std::string> results_;
    std::vector<std::string> names_;
};

// Constructs the search in place and starts it.
void MakeFileSearch(const char* subFolder, const char* pattern, FileSearch& search,
                    const char* category, uint32_t flags);
