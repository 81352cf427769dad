// Translating language keys ("#{" id "}") into the texts of the current
// language.
#pragma once
#include <string>

// Translates the text in place. With `wrap` a text without tags is taken as a
// key and looked up as "#{" text "}"; when no translation is found the text
// stays as given. A missing key is logged with `logMissing` (a wrapped text
// only when it begins with "IDS_"). True when a key was translated.
bool LocalizeText(std::string& text, bool logMissing, bool wrap);
// The text of a key ("#" texts are translated as they stand); the result
// lives in App.textBuffer until the next call.
const char* GetLocalizedText(const std::string& id);
