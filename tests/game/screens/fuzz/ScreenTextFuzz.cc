// Resolves fuzzed source keys against a fuzzed message-text entry and fuzzed
// variable values (self references included), then breaks every line into
// display lines without a font.
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/VariableStore.h"
#include "game/screens/text/FormattedLines.h"
#include "game/screens/text/ScreenText.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The input cut at NUL bytes: key, extra argument, message text, then
// values of "$a" and "$b".
std::vector<std::string> Parts(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && parts.size() < 5)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    parts.resize(5);
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = Parts(data, size);
    VariableStore store;
    store.SetLocal("$a", parts[3]);
    store.SetLocal("$b", parts[4]);
    std::string key = "FUZZ";
    GameMessageTexts().Clear();
    GameMessageTexts().AddGenerated(key, parts[2], true);
    std::vector<std::string> lines{parts[1]};
    ResolveScreenText(parts[0], lines, store);
    ExpandVarMarkup(parts[2], store);
    std::vector<std::string> shown;
    TextStyle style;
    for (const std::string& line : lines)
        BreakFormattedText(line, style, 100, store, shown);
    return 0;
}
