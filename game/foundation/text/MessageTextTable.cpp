/*
 * Keeps message texts in two maps, one filled from files and one with texts added at run time.
 * While loading, a line starting with '$' opens an entry and later lines are appended to it; the
 * entry is stored when the next one opens or when FinishLoading runs. Code that calls AddFile
 * directly must therefore call FinishLoading after the last file, or the final entry stays out of
 * the map.
 */
#include "game/foundation/text/MessageTextTable.h"

#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"

#include <utility>

namespace {

// Random draws tried before the free numbers are looked for in order.
constexpr int kRandomTries = 1000;
// Generated numbers run from 100 to 999999.
constexpr int kFirstNumber = 100;
constexpr int kNumberSpan = 999900;

std::string KeyFor(int number) {
    std::string key;
    return FormatString(key, "WARSTR%d", number);
}

} // namespace

MessageTextTable::MessageTextTable(RandomSource random) : random_(std::move(random)) {}

void MessageTextTable::Load(const std::string& fileName) {
    FileSearch search;
    MakeFileSearch(CurrentScenarioName.c_str(), fileName.c_str(), search, "Scenarios\\", 0);
    CWMemFile file;
    // The open entry outlives its file, so lines ahead of the first '$' in the next file are still
    // added to it.
    while (search.NextFile(file, false, nullptr))
        AddFile(file);
    FinishLoading();
}

void MessageTextTable::AddFile(CWFile& file) {
    std::string line;
    while (file.Tell() < file.Size()) {
        ReadTextLine(line, file, false);
        if (!line.empty() && line[0] == '$') {
            StorePending();
            // The whole '$' line stays in the text. "$K1 a" followed by "b" is stored under "K1"
            // as "$K1 a\b", with the backslash marking the line break.
            pendingText_ = line;
            std::string rest = line.substr(1);
            CsvGetField(rest, ' ', pendingKey_, 1);
        } else if (!line.starts_with("//")) {
            pendingText_ += '\\';
            pendingText_ += line;
        }
    }
}

void MessageTextTable::FinishLoading() {
    StorePending();
    pendingKey_.clear();
    pendingText_.clear();
}

void MessageTextTable::StorePending() {
    // Lines before the very first '$' have no key and are dropped here.
    if (pendingKey_.empty() || pendingText_.empty())
        return;
    std::string key = pendingKey_;
    // Of several entries with the same key, the last one stored wins.
    loaded_[StrToUpper(key)] = pendingText_;
}

bool MessageTextTable::Lookup(const std::string& key, std::string& text) const {
    std::string upper = key;
    StrToUpper(upper);
    // Loaded texts are searched first and hide a generated text with the same key.
    for (const auto* map : {&loaded_, &generated_}) {
        const auto found = map->find(upper);
        if (found != map->end()) {
            text = found->second;
            return true;
        }
    }
    return false;
}

bool MessageTextTable::IsUsed(const std::string& key) const {
    return loaded_.contains(key) || generated_.contains(key);
}

bool MessageTextTable::AddGenerated(std::string& key, const std::string& text, bool useGivenKey) {
    if (!useGivenKey) {
        std::string candidate;
        // Without a random source this loop is skipped and the search in order supplies the key.
        for (int i = 0; random_ && i < kRandomTries && (candidate.empty() || IsUsed(candidate));
             ++i) {
            // Unsigned, so that a negative draw cannot give a negative remainder and a number
            // below 100.
            const unsigned draw = static_cast<unsigned>(random_());
            candidate = KeyFor(static_cast<int>(draw % kNumberSpan) + kFirstNumber);
        }
        // Once the random numbers keep hitting used keys, take the first free one.
        for (int n = kFirstNumber;
             (candidate.empty() || IsUsed(candidate)) && n < kFirstNumber + kNumberSpan; ++n)
            candidate = KeyFor(n);
        // Still used at this point means every number was tried; key is left unchanged.
        if (IsUsed(candidate)) {
            Log("Message texts: no free key left");
            return false;
        }
        key = candidate;
    }
    // The key is stored as given while Lookup searches in upper case, so a caller's own key must
    // already be upper case to be found. An existing generated text under it is replaced.
    generated_[key] = text;
    return true;
}

void MessageTextTable::Clear() {
    loaded_.clear();
    generated_.clear();
}
