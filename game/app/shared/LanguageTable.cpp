/*
 * Fills a MyGUI language manager from XML files. The language list is read first and yields the
 * source files of one language, whose Tag elements then become user tags of the manager. MyGUI
 * registers a manager as its singleton on construction, so text lookup elsewhere finds this one
 * through getInstancePtr while it is owned here.
 */
#include "game/app/shared/LanguageTable.h"

#include "game/foundation/log/GameLog.h"
#include "platform/win32/Path.h"

#include <MyGUI_LanguageManager.h>
#include <MyGUI_XmlDocument.h>

#include <memory>
#include <vector>

namespace {

constexpr const char* kLanguageList = "VUXKT_Language.xml";

std::unique_ptr<MyGUI::LanguageManager> OwnedTable;

bool OpenDocument(MyGUI::xml::Document& document, const std::string& path) {
    // The root is checked too, since callers use it without a test of their own.
    if (document.open(plat::ResolvePath(path)) && document.getRoot()) {
        return true;
    }
    Log("Language file not read: %s (%s)", path.c_str(), document.getLastError().c_str());
    return false;
}

// The source files of the default language (the first one listed when none
// is named as default).
std::vector<std::string> DefaultSources(MyGUI::xml::ElementPtr root) {
    std::vector<std::string> sources;
    MyGUI::xml::ElementEnumerator lists = root->getElementEnumerator();
    while (lists.next("Language")) {
        const std::string wanted = lists->findAttribute("default");
        MyGUI::xml::ElementEnumerator infos = lists->getElementEnumerator();
        while (infos.next("Info")) {
            // With a default of "English", entries of other names are passed over; with no
            // default, the first entry is taken.
            if (!wanted.empty() && infos->findAttribute("name") != wanted) {
                continue;
            }
            MyGUI::xml::ElementEnumerator files = infos->getElementEnumerator();
            while (files.next("Source")) {
                sources.push_back(files->getContent());
            }
            // The first matching entry ends the search, even when it lists no sources.
            return sources;
        }
    }
    return sources;
}

bool LoadTags(MyGUI::LanguageManager& table, const std::string& path) {
    MyGUI::xml::Document document;
    if (!OpenDocument(document, path)) {
        return false;
    }
    MyGUI::xml::ElementEnumerator tags = document.getRoot()->getElementEnumerator();
    while (tags.next("Tag")) {
        table.addUserTag(tags->findAttribute("name"), tags->getContent());
    }
    return true;
}

} // namespace

bool LoadLanguageTable(const std::string& layoutFolder) {
    // MyGUI allows one manager at a time, so a second must not be constructed.
    if (MyGUI::LanguageManager::getInstancePtr()) {
        return true;
    }
    const std::string folder = layoutFolder.ends_with('/') || layoutFolder.ends_with('\\')
                                   ? layoutFolder
                                   : layoutFolder + "/";
    MyGUI::xml::Document list;
    if (!OpenDocument(list, folder + kLanguageList)) {
        return false;
    }
    const std::vector<std::string> sources = DefaultSources(list.getRoot());
    if (sources.empty()) {
        Log("Language file %s names no language files", kLanguageList);
        return false;
    }
    // Held locally until every source is read: an early return destroys it, which also clears the
    // singleton, so no half-filled table remains and a later call can try again.
    auto table = std::make_unique<MyGUI::LanguageManager>();
    for (const std::string& source : sources) {
        if (!LoadTags(*table, folder + source)) {
            return false;
        }
    }
    OwnedTable = std::move(table);
    return true;
}

// Does nothing when no table was loaded here.
void FreeLanguageTable() {
    OwnedTable.reset();
}
