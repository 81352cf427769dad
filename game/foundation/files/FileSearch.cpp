#include "game/foundation/files/FileSearch.h"

#include "game/foundation/log/GameLog.h"

// The search over the content sources arrives with the content sources
// themselves; until then every search reports that it cannot run and finds
// nothing.

bool FileSearch::Start(const char* category, const char* pattern, const char*, uint32_t) {
    cursor_ = 0;
    pattern_ = pattern ? pattern : "";
    records_.clear();
    results_.clear();
    names_.clear();
    Log("Content search unavailable: cannot search %s%s", category ? category : "",
        pattern_.c_str());
    return false;
}

bool FileSearch::NextFile(CWMemFile& file, bool, std::string*) {
    if (cursor_ != 0)
        file.Close();
    return false;
}

bool FileSearch::FirstFile(CWMemFile& file) {
    file.Close();
    return false;
}

std::string FileSearch::LastPath() const {
    return results_.empty() ? std::string() : results_.back();
}

void FileSearch::ListFileNames(std::vector<std::string>&, bool) const {
    Log("Content search unavailable: no file names to list");
}

void MakeFileSearch(const char* subFolder, const char* pattern, FileSearch& search,
                    const char* category, uint32_t flags) {
    search = FileSearch();
    search.Start(category, pattern, subFolder, flags);
}
