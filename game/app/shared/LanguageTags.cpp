/*
 * Translates tagged text through MyGUI's language manager and passes it through unchanged when
 * there is none. Both translators swap a text holding "#{DUPE_" for one placeholder tag before the
 * lookup, and take a remaining "#{" as a sign of failure. ListLanguages and ApplyLanguage both
 * number languages by their position in the manager's list, so a listed value can be stored as the
 * option and applied later.
 */
#include "game/app/shared/LanguageTags.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"

#include <MyGUI_LanguageManager.h>

namespace {

constexpr const char* kDupePlaceholder = "#{IDS_DUPE_PLACEHOLDER}";

// Indexed by the scenario text kind, so the order of the entries matters.
constexpr const char* kIntroTags[] = {"#{IDS_SCEN_INTRO}",  "#{IDS_SAND_ATTACK}",
                                      "#{IDS_SAND_DEFEND}", "#{IDS_SAND_LOS}",
                                      "#{IDS_SAND_STRAT}",  "#{IDS_SCEN_SCREEN}"};

MyGUI::UString Replace(const MyGUI::UString& text) {
    MyGUI::LanguageManager* languages = MyGUI::LanguageManager::getInstancePtr();
    return languages ? languages->replaceTags(text) : text;
}

// Without a language table (no GUI) the text stands as it is, and is not
// carried through a wide string on every call.
std::string ReplaceUtf8(const std::string& text) {
    MyGUI::LanguageManager* languages = MyGUI::LanguageManager::getInstancePtr();
    return languages ? languages->replaceTags(MyGUI::UString(text)).asUTF8() : text;
}

} // namespace

bool TranslateTags(std::string& text, bool logMissing) {
    if (text.find("#{DUPE_") != std::string::npos) {
        text = kDupePlaceholder;
    }
    const std::string translated = ReplaceUtf8(text);
    const bool complete = translated.find("#{") == std::string::npos;
    // The log needs the text as it was before translation, so the result is stored only
    // afterwards. For a "#{DUPE_" text the placeholder is what gets logged.
    if (!complete && logMissing && text.find("IDS") != std::string::npos) {
        Log("Language Tag not found: %s", text.c_str());
    }
    text = translated;
    return complete;
}

MyGUI::UString TranslateTagsToUString(const MyGUI::UString& text) {
    const bool dupe = text.asUTF8().find("#{DUPE_") != std::string::npos;
    const MyGUI::UString translated = Replace(dupe ? MyGUI::UString(kDupePlaceholder) : text);
    if (translated.asUTF8().find("#{") != std::string::npos) {
        // Logs the caller's own text, even when the placeholder was looked up in its place.
        Log("Language Tag not found: %s", text.asUTF8_c_str());
    }
    return translated;
}

std::string ScenarioIntroTag(unsigned kind) {
    if (kind >= std::size(kIntroTags)) {
        return {};
    }
    return TranslateTagsToUString(MyGUI::UString(kIntroTags[kind])).asUTF8();
}

void ListLanguages(std::vector<std::string>& values, std::vector<std::string>& texts) {
    MyGUI::LanguageManager* languages = MyGUI::LanguageManager::getInstancePtr();
    // Without a manager both lists stay as they were; otherwise entries are appended to what they
    // hold.
    if (!languages) {
        return;
    }
    unsigned index = 0;
    for (const std::string& name : languages->getLanguages()) {
        values.push_back(std::to_string(index++));
        texts.push_back(name);
    }
}

void ApplyLanguage() {
    MyGUI::LanguageManager* languages = MyGUI::LanguageManager::getInstancePtr();
    if (!languages || !App.variables) {
        return;
    }
    const MyGUI::VectorString names = languages->getLanguages();
    const int32_t index = App.variables->GetNumber("#optlanguage");
    // A position outside the list leaves the current language unchanged: with three languages, 0
    // to 2 are accepted. The sign is tested before the cast, which would turn -1 into a huge
    // index.
    if (index >= 0 && static_cast<size_t>(index) < names.size()) {
        languages->setCurrentLanguage(names[static_cast<size_t>(index)]);
    }
}
