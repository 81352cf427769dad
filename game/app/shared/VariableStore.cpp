/*
 * Keeps the UI variables in memory and mirrors the permitted ones to the settings. Setters pick
 * number or text by the name's first character, store in memory first and then write through if
 * the name and the moment allow it. Getters by name look in memory and fall back to the settings,
 * remembering what they found, whereas the resolve, index and find lookups stay in memory and
 * change nothing. Lists and the pending assignments live beside them and never reach the settings.
 * Only the added secrets are shared between stores and guarded by a mutex; the maps have no lock.
 */
#include "game/app/shared/VariableStore.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/env/LobbyLogin.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/NumberText.h"
#include "game/foundation/text/FormatString.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

constexpr const char* kSection = "Variables";
constexpr const char* kLobbyPass = "$lobbypass";
constexpr const char* kLobbyPassCheck = "$lobbypasscheck";

// The one list of secret variables: held in memory only, never written to
// the settings file and never logged.
constexpr std::array<const char*, 3> kSecrets = {kLobbyPass, kLobbyPassCheck, "$lobbyroompass"};

// Secrets added while screens are read (the variables of masked entries).
std::mutex& AddedSecretsGuard() {
    // A function-local static is built on first use, so secrets can be added even while other
    // static objects are still being constructed.
    static std::mutex guard;
    return guard;
}

std::vector<std::string>& AddedSecrets() {
    static std::vector<std::string> added;
    return added;
}

// Ignores case although the variable maps do not, so a secret's name in other capitals is a
// separate variable but still counts as secret. For the added names the caller must hold the lock.
bool InSecrets(const std::vector<std::string>& secrets, const std::string& name) {
    return std::any_of(secrets.begin(), secrets.end(),
                       [&](const std::string& secret) { return EqualNoCase(name, secret); });
}

bool IsControl(char c) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters, dropping non-ASCII letters from the settings.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

// A settings line holds the value up to the line end, so control characters
// (CR and LF among them) are left out of the written copy.
std::string SettingsValue(const std::string& text) {
    std::string value = text;
    std::erase_if(value, IsControl);
    return value;
}

// The full name of a predefined index with the kind's prefix in front (the
// computed names carry their "$" already); false, with a log line, outside
// the table.
bool PredefinedFullName(char prefix, int index, std::string& out) {
    const char* name = VariableStore::PredefinedName(index);
    if (!name) {
        Log("UI variable index %d is outside the predefined names", index);
        return false;
    }
    // With "$" as prefix, a table name "abc" becomes "$abc" and a name "$abc" stays as it is.
    out = name[0] == prefix ? std::string(name) : prefix + std::string(name);
    return true;
}

} // namespace

bool VariableStore::IsSecret(const std::string& name) {
    // The fixed names need no lock because they are constant; only the added ones can change while
    // another thread reads.
    if (std::any_of(kSecrets.begin(), kSecrets.end(),
                    [&](const char* secret) { return EqualNoCase(name, secret); }))
        return true;
    const std::lock_guard lock(AddedSecretsGuard());
    return InSecrets(AddedSecrets(), name);
}

void VariableStore::AddSecret(const std::string& name) {
    // The lock spans both the search and the insertion, so two threads adding the same name cannot
    // both store it.
    const std::lock_guard lock(AddedSecretsGuard());
    if (!name.empty() && !InSecrets(AddedSecrets(), name))
        AddedSecrets().push_back(name);
}

// Only names that make exactly one settings line are written: no control
// character, no "=" and no "[" in front (which would open a section).
bool VariableStore::WritesThrough(const std::string& name) {
    // A refusal here affects only the settings copy, since the callers have already stored the
    // value in memory. A value set during a battle frame is not written later either, unless it is
    // set again.
    if (App.inBattleFrame || name.empty() || name[0] == '[' || IsSecret(name))
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return IsControl(c) || c == '='; });
}

void VariableStore::StoreText(const std::string& name, const std::string& text, bool writeThrough) {
    // Memory keeps the text unchanged, control characters included. A text of "a", line feed, "b"
    // therefore reads back whole now, but as "ab" once it comes from the settings.
    texts_[name] = text;
    if (writeThrough && WritesThrough(name))
        IniSetString(GameSettings, kSection, name.c_str(), SettingsValue(text));
}

void VariableStore::StoreNumber(const std::string& name, int32_t value, bool writeThrough) {
    numbers_[name] = value;
    if (writeThrough && WritesThrough(name))
        GameIniSetInt(kSection, name.c_str(), value);
}

void VariableStore::StoreByKind(const std::string& name, const std::string& text,
                                bool writeThrough) {
    // "#count" with the text "12" lands among the numbers as 12, while "$count" with the same text
    // stays a text.
    if (name.starts_with('#'))
        StoreNumber(name, DecimalToInt(text.c_str()), writeThrough);
    else
        StoreText(name, text, writeThrough);
}

void VariableStore::SetText(const std::string& name, const std::string& text) {
    StoreByKind(name, text, true);
}

void VariableStore::SetNumber(const std::string& name, int32_t value) {
    StoreNumber(name, value, true);
}

void VariableStore::SetLocal(const std::string& name, const std::string& text) {
    StoreByKind(name, text, false);
}

void VariableStore::SetNumberLocal(const std::string& name, int32_t value) {
    StoreNumber(name, value, false);
}

void VariableStore::SetTextByIndex(int index, const std::string& text) {
    std::string name;
    if (PredefinedFullName('$', index, name))
        StoreText(name, text, false);
}

void VariableStore::SetNumberByIndex(int index, int32_t value) {
    std::string name;
    if (PredefinedFullName('#', index, name))
        StoreNumber(name, value, false);
}

const std::string& VariableStore::GetText(const std::string& name, std::string& out,
                                          int32_t* number) {
    if (name.starts_with('#')) {
        const int32_t value = GetNumber(name);
        if (number)
            *number = value;
        return FormatString(out, "%d", value);
    }
    // The settings are asked once per name: even an absent entry is remembered as empty text. From
    // then on the memory-only lookups find the name too, so ResolveText returns that empty text
    // instead of the name.
    if (!FindText(name, out)) {
        GameIniGetString(kSection, name.c_str(), "", out);
        texts_[name] = out;
    }
    return out;
}

int32_t VariableStore::GetNumber(const std::string& name) {
    int32_t value = 0;
    if (!FindNumber(name, value)) {
        // As with texts, the value read is remembered, so a later change made directly in the
        // settings is not seen here.
        value = GameIniGetInt(kSection, name.c_str(), 0);
        numbers_[name] = value;
    }
    return value;
}

std::string VariableStore::ResolveText(const std::string& text) const {
    std::string value;
    return text.starts_with('$') && FindText(text, value) ? value : text;
}

int32_t VariableStore::ResolveNumber(const std::string& text) const {
    if (!text.starts_with('#'))
        return DecimalToInt(text.c_str());
    // FindNumber leaves its output alone when the name is not in memory, so the 0 set here is the
    // fallback.
    int32_t value = 0;
    FindNumber(text, value);
    return value;
}

std::string VariableStore::GetTextByIndex(int index) const {
    std::string name;
    // An index outside the table gives empty text, whereas a known name without a value gives the
    // name itself.
    if (!PredefinedFullName('$', index, name))
        return {};
    std::string value;
    return FindText(name, value) ? value : name;
}

int32_t VariableStore::GetNumberByIndex(int index, int32_t defaultValue) const {
    std::string name;
    // Set before the lookup so that the default survives both a bad index and a name not in
    // memory.
    int32_t value = defaultValue;
    if (PredefinedFullName('#', index, name))
        FindNumber(name, value);
    return value;
}

bool VariableStore::FindText(const std::string& name, std::string& out) const {
    const auto found = texts_.find(name);
    if (found == texts_.end())
        return false;
    out = found->second;
    return true;
}

bool VariableStore::FindNumber(const std::string& name, int32_t& out) const {
    const auto found = numbers_.find(name);
    if (found == numbers_.end())
        return false;
    out = found->second;
    return true;
}

const UiList* VariableStore::FindList(const std::string& listName) const {
    const auto found = lists_.find(listName);
    return found == lists_.end() ? nullptr : &found->second;
}

const UiListItem* VariableStore::GetListItem(const std::string& listName, int index) const {
    const UiList* list = FindList(listName);
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (!list || index < 0 || static_cast<size_t>(index) >= list->items.size())
        return nullptr;
    // Points into the list's vector, so the pointer is good only until items are added or the list
    // is started again or dropped.
    return &list->items[static_cast<size_t>(index)];
}

UiList& VariableStore::StartList(const std::string& listName, const std::string& title) {
    UiList& list = lists_[listName];
    // Assigning to the existing entry keeps earlier references to this list valid, though its old
    // items are gone. Adding other lists does not move it either, as an unordered_map keeps its
    // elements in place.
    list = UiList{title, {}};
    return list;
}

void VariableStore::ResetIndexed(const std::string& prefix) {
    bool missing = false;
    std::string name;
    // Gaps up to 14 are stepped over. With 0 to 16 present the loop ends at 17, the first missing
    // one; with 3 missing it ends after 14, and an existing 15 keeps its value.
    for (int i = 0; i <= 14 || !missing; ++i) {
        FormatString(name, "%s%d", prefix.c_str(), i);
        // Only numbers already in memory count as existing; one that stands in the settings alone
        // is treated as missing.
        if (numbers_.contains(name))
            SetNumber(name, 0);
        else
            missing = true;
    }
}

void VariableStore::ResetLists() {
    lists_.clear();
    // The password is kept only while the player ticks "remember", and only
    // one that is really in memory (an unset variable would hand over its own
    // name); without the tick any earlier copy goes too.
    std::string password;
    // This must run before the password is emptied below. With the tick set and an empty password,
    // neither branch runs, so a second reset does not overwrite the stored copy with nothing.
    if (GetNumber("#lobbysavepass") == 0)
        ForgetLobbyDat();
    else if (FindText(kLobbyPass, password) && !password.empty())
        AccessLobbyDat(false, password);
    // Storing empty text instead of erasing the entry keeps the name in memory, so a later GetText
    // does not turn to the settings for it.
    SetLocal(kLobbyPass, "");
    SetLocal(kLobbyPassCheck, "");
}

void VariableStore::QueueAssignment(const std::string& name, const std::string& value) {
    // Names and values are parallel vectors: entry n of one belongs to entry n of the other, so
    // both must grow and shrink together.
    pendingNames_.push_back(name);
    pendingValues_.push_back(value);
}

void VariableStore::DropLastAssignment() {
    if (pendingNames_.empty())
        return;
    pendingNames_.pop_back();
    if (!pendingValues_.empty())
        pendingValues_.pop_back();
}

void VariableStore::ClearAssignments() {
    pendingNames_.clear();
    pendingValues_.clear();
}

void VariableStore::JoinPendingValues(std::string& out) const {
    for (const std::string& value : pendingValues_) {
        // Values "a", "" and "b" append "a\b\" to whatever the output already holds; the caller
        // clears it if a fresh text is wanted.
        if (!value.empty())
            out += value + "\\";
    }
}
