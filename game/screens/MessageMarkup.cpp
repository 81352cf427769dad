// The display lines of a message log: who the message went to and its text
// with the markup a list cannot show taken out.
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/MessageTexts.h"
#include "game/screens/UiCommands.h"

#include <algorithm>

namespace {

// Counted from 0, so this is the fifth field between backslashes.
constexpr int kGeneratedTextField = 4;

// Field `index` of the text split at `separator`; empty past the last.
std::string FieldOf(const std::string& text, char separator, int index) {
    // Each round moves the start past one separator: field 1 of "a:b:c" starts after the first
    // colon and gives "b". A text with too few separators leaves early with an empty field.
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = text.find(separator, start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    const size_t end = text.find(separator, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Keys starting with WARSTR keep their text in a later field. Other texts have it in the first
// field after the first blank, so the leading word is dropped; without a blank the body is empty.
std::string BodyOf(const std::string& key, const std::string& text) {
    if (key.rfind("WARSTR", 0) == 0)
        return FieldOf(text, '\\', kGeneratedTextField);
    const std::string first = FieldOf(text, '\\', 0);
    const size_t blank = first.find(' ');
    return blank == std::string::npos ? std::string() : first.substr(blank + 1);
}

void RemoveAll(std::string& line, const std::string& part) {
    // The search resumes at the cut, where the following text has moved up, so neighbouring tags
    // are both found.
    for (size_t at = line.find(part); at != std::string::npos; at = line.find(part, at))
        line.erase(at, part.size());
}

std::string DisplayLine(const std::string& key, std::string body) {
    std::string line;
    // Each round keeps the text before a font tag and goes on with what follows its '>'. A tag
    // that is not closed drops the rest of the body.
    for (size_t at = body.find("<FONT="); at != std::string::npos; at = body.find("<FONT=")) {
        line += body.substr(0, at);
        const size_t close = body.find('>', at);
        body = close == std::string::npos ? std::string() : body.substr(close + 1);
    }
    // A message with no body text is shown by its key.
    line += body.empty() ? key : body;
    for (const char* tag : {"<p>", "<h1>", "<h2>", "<h3>", "</p>", "</h1>", "</h2>", "</h3>"})
        RemoveAll(line, tag);
    return line;
}

} // namespace

void BuildMessageMarkup(std::vector<std::string>& output, std::vector<std::string>& input) {
    output.clear();
    std::string header = "#{IDS_Message_To}";
    TranslateTags(header, false);
    // The second pass can translate tags that arrived with the text inserted by the first.
    TranslateTags(header, false);
    // Blank entries are removed from the caller's own vector, not just passed over.
    input.erase(std::remove(input.begin(), input.end(), std::string()), input.end());
    for (const std::string& line : input) {
        // The key is the part between the first and second colon; when no text is known for it, it
        // is shown after the "to" header.
        const std::string key = FieldOf(line, ':', 1);
        std::string text;
        if (!GameMessageTexts().Lookup(key, text))
            output.push_back(header + " " + key);
        else
            output.push_back(DisplayLine(key, BodyOf(key, text)));
    }
}
