// Message texts under short keys: the texts a scenario ships in a text file
// of its folder, and texts made while the battle runs (orders and messages
// that couriers carry), which get generated keys "WARSTR<n>". Command strings
// carry only the key; the screens look the text up when they show it.
#pragma once
#include "game/foundation/files/CWFile.h"

#include <functional>
#include <string>
#include <unordered_map>

class MessageTextTable {
public:
    // The source of the numbers of generated keys: the engine's random table
    // (values 0 .. 32767).
    using RandomSource = std::function<int()>;

    explicit MessageTextTable(RandomSource random);

    // Reads every file of that name in the running scenario's folder over all
    // content sources, in source order.
    void Load(const std::string& fileName);
    // Reads the entries of one file: a line starting with '$' opens an entry
    // (its key is the first word after the '$'), "//" lines are comments, and
    // every other line is appended to the open entry after a backslash. An
    // entry open at the end of a file continues into the next one.
    void AddFile(CWFile& file);
    // Stores the entry still open after the last file.
    void FinishLoading();

    // The text stored under the key (any case); false leaves `text` unchanged.
    bool Lookup(const std::string& key, std::string& text) const;
    // Stores a generated text. Unless `useGivenKey`, a fresh key not used in
    // either map is made and returned in `key`. False when no key is free.
    bool AddGenerated(std::string& key, const std::string& text, bool useGivenKey);
    void Clear();

private:
    bool IsUsed(const std::string& key) const;
    void StorePending();

    RandomSource random_;
    std::unordered_map<std::string, std::string> loaded_;
    std::unordered_map<std::string, std::string> generated_;
    std::string pendingKey_;
    std::string pendingText_;
};
