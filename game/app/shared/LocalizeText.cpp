#include "game/app/shared/LocalizeText.h"

#include "game/app/shared/LanguageTags.h"

namespace {

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

bool LocalizeText(std::string& text, bool logMissing, bool wrap) {
    const std::string given = text;
    if (wrap && text.find("#{") == std::string::npos) {
        text = "#{" + Trimmed(text) + "}";
        if (!given.starts_with("IDS_")) {
            logMissing = false;
        }
    }
    const bool complete = TranslateTags(text, logMissing);
    if (wrap && text.starts_with("#")) {
        text = given;
    }
    // The second pass takes the tags that translated texts bring in; a tag
    // the first pass found missing is not reported again.
    return TranslateTags(text, logMissing && complete) && text != given;
}
