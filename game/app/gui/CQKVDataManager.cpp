/*
 * Finds GUI files by scanning folders and hands them to MyGUI as streams. ScanFolder lists the
 * matches in one folder, Collect joins the lists of the resource locations and the content
 * sources, and DataPath picks one by its place in that order. A plain getData opens the last
 * match, while the "List" handler walks through all of them and uses forcedName_ and forcedPath_
 * to make the next getData open one particular file. Scan results are not cached, so each request
 * reads the folders again.
 */
#include "game/app/gui/CQKVDataManager.h"

#include "game/foundation/files/ContentSources.h"
#include "game/foundation/log/GameLog.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <MyGUI_DataFileStream.h>
#include <MyGUI_Delegate.h>
#include <MyGUI_ResourceManager.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr int kKnownAddOns = 3;

// The GUI is created on an empty resource list (the name ""), so that the
// "List" entries of the real core file already go through this manager.
constexpr char kEmptyList[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MyGUI type=\"List\"/>\n";

class TextStream : public MyGUI::IDataStream {
public:
    explicit TextStream(std::string text) : text_(std::move(text)) {}
    bool eof() override { return at_ >= text_.size(); }
    size_t size() override { return text_.size(); }
    void readline(std::string& out, MyGUI::Char delim) override {
        const size_t end = text_.find(static_cast<char>(delim), at_);
        out = text_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
        at_ = end == std::string::npos ? text_.size() : end + 1;
    }
    size_t read(void* buffer, size_t count) override {
        const size_t n = std::min(count, text_.size() - std::min(at_, text_.size()));
        std::memcpy(buffer, text_.data() + at_, n);
        at_ += n;
        return n;
    }

private:
    std::string text_;
    size_t at_ = 0;
};

// The size test comes first because this form of std::equal reads as many characters from b as a
// has. The lambda takes unsigned char because std::tolower is undefined for negative character
// values.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool LessNoCase(const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string();
    const std::string y = b.filename().string();
    return std::lexicographical_compare(
        x.begin(), x.end(), y.begin(), y.end(),
        [](unsigned char l, unsigned char r) { return std::tolower(l) < std::tolower(r); });
}

void ScanInto(const fs::path& folder, const std::string& pattern, bool recursive,
              std::vector<std::string>& out) {
    std::error_code error;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    // increment sets error anew, so a failed query on one entry does not stop the scan. A folder
    // that cannot be opened or read further ends the loop with what was gathered so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        // A link to a file counts as a file, but a link to a folder is passed over: one that
        // pointed back to a parent would make the recursion endless.
        if (entry.is_symlink(error)) {
            if (entry.is_regular_file(error)) {
                files.push_back(entry.path());
            }
            continue;
        }
        if (entry.is_directory(error)) {
            folders.push_back(entry.path());
        } else if (entry.is_regular_file(error)) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end(), LessNoCase);
    std::sort(folders.begin(), folders.end(), LessNoCase);
    // Files go out before sub-folders, which decides who wins: with x.png in both the folder and
    // its sub-folder, the sub-folder's copy comes later and DataPath without an index returns it.
    for (const fs::path& file : files) {
        if (plat::WildcardMatch(pattern, file.filename().string())) {
            out.push_back(file.string());
        }
    }
    for (const fs::path& sub : folders) {
        if (recursive) {
            ScanInto(sub, pattern, true, out);
        }
    }
}

// The full folders of the add-on and mod sources, in source order.
std::vector<std::string> AddOnFolders() {
    std::vector<std::string> folders;
    const int count = CountModSources();
    for (int i = 0; i < count; ++i) {
        std::string folder;
        GetContentSource(i, folder, true);
        // An empty folder would become "/Layout" in Joined and send the scan to the root of the
        // drive.
        if (!folder.empty()) {
            folders.push_back(folder);
        }
    }
    return folders;
}

std::string Joined(const std::string& folder, const char* sub) {
    const bool separated = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
    return folder + (separated ? "" : "/") + sub;
}

} // namespace

std::vector<std::string> ScanFolder(const std::string& folder, const std::string& pattern,
                                    bool recursive) {
    std::vector<std::string> out;
    if (!plat::IsBareFileName(pattern) || folder.empty()) {
        return out;
    }
    ScanInto(fs::path(plat::ResolvePath(folder)), pattern, recursive, out);
    return out;
}

std::string DataFileName(const std::string& name) {
    return KnownAddOnCount == kKnownAddOns && EqualNoCase(name, "menu_main.png")
               ? "menu_maincoll.png"
               : name;
}

void CQKVDataManager::initialise() {
    MyGUI::ResourceManager* resources = MyGUI::ResourceManager::getInstancePtr();
    if (resources) {
        // MyGUI accepts one handler for each type name, so the present one must go before this one
        // can be registered. The delegate holds a raw pointer to this object, hence shutdown has
        // to run before the object is destroyed.
        resources->unregisterLoadXmlDelegate("List");
        resources->registerLoadXmlDelegate("List") =
            MyGUI::newDelegate(this, &CQKVDataManager::LoadList);
        listTaken_ = true;
    }
}

void CQKVDataManager::shutdown() {
    MyGUI::ResourceManager* resources = MyGUI::ResourceManager::getInstancePtr();
    if (listTaken_ && resources) {
        resources->unregisterLoadXmlDelegate("List");
    }
    listTaken_ = false;
    locations_.clear();
}

void CQKVDataManager::addResourceLocation(const std::string& folder, bool recursive) {
    locations_.push_back(Location{folder, recursive});
}

std::vector<std::string> CQKVDataManager::Collect(const std::string& name) const {
    std::vector<std::string> matches;
    for (const Location& location : locations_) {
        const std::vector<std::string> found =
            ScanFolder(location.folder, name, location.recursive);
        matches.insert(matches.end(), found.begin(), found.end());
    }
    for (const std::string& source : AddOnFolders()) {
        const std::vector<std::string> found = ScanFolder(Joined(source, "Layout"), name, true);
        matches.insert(matches.end(), found.begin(), found.end());
    }
    return matches;
}

const std::string& CQKVDataManager::DataPath(const std::string& name, int32_t* index) {
    const std::vector<std::string> matches = Collect(DataFileName(name));
    result_.clear();
    if (!index) {
        if (!matches.empty()) {
            result_ = matches.back();
        }
        return result_;
    }
    // With three matches, successive calls from 0 return matches 0, 1 and 2 and leave *index at 1,
    // 2 and -1. Passing the -1 back in starts over at match 0, so a loop has to stop on it.
    const size_t at = static_cast<size_t>(std::max(*index, 0));
    if (at >= matches.size()) {
        *index = -1;
        return result_;
    }
    result_ = matches[at];
    *index = at + 1 >= matches.size() ? -1 : static_cast<int32_t>(at + 1);
    return result_;
}

bool CQKVDataManager::DataExists(const std::string& name) const {
    for (const Location& location : locations_) {
        if (!ScanFolder(location.folder, name, location.recursive).empty()) {
            return true;
        }
    }
    for (const std::string& source : AddOnFolders()) {
        if (!ScanFolder(source, name, true).empty()) {
            return true;
        }
    }
    return false;
}

const MyGUI::VectorString& CQKVDataManager::ListDataNames(const std::string& pattern) const {
    names_.clear();
    for (const Location& location : locations_) {
        for (const std::string& path : ScanFolder(location.folder, pattern, location.recursive)) {
            names_.push_back(fs::path(path).filename().string());
        }
    }
    return names_;
}

MyGUI::IDataStream* CQKVDataManager::getData(const std::string& name) const {
    if (name.empty()) {
        return new TextStream(kEmptyList);
    }
    std::string path;
    // The forced name is good for one opening: it is cleared before the file is read, so a nested
    // request for the same name during the load searches normally.
    if (!forcedName_.empty() && name == forcedName_) {
        path = forcedPath_;
        forcedName_.clear();
    } else {
        path = getDataPath(name);
    }
    if (path.empty()) {
        return nullptr;
    }
    auto* stream = new std::ifstream(path, std::ios::in | std::ios::binary);
    if (!stream->is_open()) {
        delete stream;
        return nullptr;
    }
    // DataFileStream takes over the ifstream and deletes it; the wrapper itself comes back through
    // freeData.
    return new MyGUI::DataFileStream(stream);
}

void CQKVDataManager::freeData(MyGUI::IDataStream* data) {
    delete data;
}

const std::string& CQKVDataManager::getDataPath(const std::string& name) const {
    return const_cast<CQKVDataManager*>(this)->DataPath(name, nullptr);
}

void CQKVDataManager::LoadList(MyGUI::xml::ElementPtr node, const std::string&, MyGUI::Version) {
    MyGUI::xml::ElementEnumerator entries = node->getElementEnumerator();
    while (entries.next("List")) {
        const std::string file = entries->findAttribute("file");
        if (file.find(".xml") == std::string::npos) {
            MyGUI::ResourceManager::getInstance().load(file);
            continue;
        }
        // If the base folder and one mod both hold skin.xml, the first pass loads the base file
        // and sets index to 1, the second loads the mod's and sets it to -1. Without a match the
        // first call gives an empty path and -1, so nothing is loaded.
        int32_t index = 0;
        while (index != -1) {
            const std::string path = DataPath(file, &index);
            if (!path.empty()) {
                LoadResourceFile(path, file);
            }
        }
    }
}

void CQKVDataManager::LoadResourceFile(const std::string& path, const std::string& name) {
    forcedName_ = name;
    forcedPath_ = path;
    // MyGUI gets the bare name, not the path, because its request comes back through getData,
    // where ScanFolder would refuse a full path. The clear afterwards covers a load that never
    // opened the file, which would otherwise leave a stale path for a later request.
    MyGUI::ResourceManager::getInstance().load(name);
    forcedName_.clear();
}
