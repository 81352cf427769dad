// Language tags ("#{" id "}") translated by the GUI's language manager, the
// choice and list of GUI languages, and the scenario intro texts.
#pragma once

#include <MyGUI_UString.h>

#include <string>
#include <vector>

// Translates the tags of the UTF-8 text in place; a text holding "#{DUPE_"
// is the placeholder tag's text. True when no "#{" is left; a tag left with
// `logMissing` set in a text holding "IDS" is logged.
bool TranslateTags(std::string& text, bool logMissing);
// The translated text; every text left with a tag is logged.
MyGUI::UString TranslateTagsToUString(const MyGUI::UString& text);
// The translated intro tag of a scenario text kind (0 to 5); empty otherwise.
std::string ScenarioIntroTag(unsigned kind);
// The GUI's languages in name order: values "0", "1", ... and the names.
void ListLanguages(std::vector<std::string>& values, std::vector<std::string>& texts);
// Makes the language at the position the "language" option holds current.
void ApplyLanguage();
