// The UI variable store: named values that the screens, the layout windows,
// the lobby, multiplayer and the game code exchange. The first character of a
// name picks its kind: "#" a number, "$" a text, "&" a list. Numbers and texts
// set in the menus are also written to the settings (section "Variables"), so
// they survive a restart; a name read for the first time is looked up there.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Kinds of the rows of a menu list.
enum UiListItemKind : uint8_t {
    kUiItem = 1,
    kUiSubMenu = 2,
    kUiButton = 3,
};

struct UiListItem {
    uint8_t kind = 0;
    // The line shown (localized).
    std::string text;
    // A list name or a command, "&" in front; empty when none.
    std::string link;
    std::string value;
    // The name half of the pending entry a click on the item makes (localized).
    std::string phrase;
};

struct UiList {
    // The name as written in its source.
    std::string title;
    std::vector<UiListItem> items;
};

class VariableStore {
public:
    // How many names game code can address by index.
    static constexpr int PredefinedCount = 139;
    // The bare name (no prefix) of a predefined index; null outside 0-138.
    static const char* PredefinedName(int index);
    // Variables that hold secrets: they are never written to the settings.
    static bool IsSecret(const std::string& name);
    // Adds a name to the secrets (masked entry boxes bind their variable).
    static void AddSecret(const std::string& name);

    // A "#" name takes the decimal value of the text; any other name holds it.
    void SetText(const std::string& name, const std::string& text);
    void SetNumber(const std::string& name, int32_t value);
    // The same without writing to the settings.
    void SetLocal(const std::string& name, const std::string& text);
    void SetNumberLocal(const std::string& name, int32_t value);
    // "$" or "#" in front of a predefined name (the computed names at the
    // end carry their "$" already); memory only. An index outside the table
    // stores nothing and reads as missing, with a log line.
    void SetTextByIndex(int index, const std::string& text);
    void SetNumberByIndex(int index, int32_t value);

    // The value as text ("%d" for a "#" name, whose number goes to `number`
    // when given). A name not in memory is read from the settings (empty or
    // 0 when absent there) and kept in memory from then on.
    const std::string& GetText(const std::string& name, std::string& out,
                               int32_t* number = nullptr);
    int32_t GetNumber(const std::string& name);
    // GetText, but six names are computed: "$playername", "$playergrade",
    // "$mylocalip", "$msgmeat", "$msgtime" and "$msgsender" (any case); one
    // without its source gives its own name.
    std::string GetTextOrComputed(const std::string& name);
    // A "$" name in memory gives its value; any other text is itself.
    std::string ResolveText(const std::string& text) const;
    // A "#" name gives its number (0 when not in memory); any other text its
    // decimal value.
    int32_t ResolveNumber(const std::string& text) const;
    // The predefined text variable, or its own name when not in memory.
    std::string GetTextByIndex(int index) const;
    int32_t GetNumberByIndex(int index, int32_t defaultValue) const;
    // Memory-only lookups.
    bool FindText(const std::string& name, std::string& out) const;
    bool FindNumber(const std::string& name, int32_t& out) const;

    // Item `index` of a list variable; null for an unknown list or index.
    const UiListItem* GetListItem(const std::string& listName, int index) const;
    const UiList* FindList(const std::string& listName) const;
    // Makes the list variable new and empty with that title; the reference
    // stays valid until ResetLists.
    UiList& StartList(const std::string& listName, const std::string& title);

    // The rows of a list: a list token of the screens' list providers (any
    // case) or a list variable of the store (items numbered "%u"). `params`
    // are the widget's watched names, `unitId` the subject unit (-1: the
    // selected one). Both vectors are emptied first; false for a name that
    // is neither, logged.
    bool BuildList(const std::string& name, const std::vector<std::string>& params,
                   std::vector<std::string>& texts, std::vector<std::string>& values,
                   int32_t unitId);

    // Sets prefix + "0", prefix + "1", ... to 0 where they exist: always 0
    // to 14, further only while none was missing.
    void ResetIndexed(const std::string& prefix);
    // Drops every list variable and hands a remembered lobby password to the
    // lobby login store before the password variables are emptied.
    void ResetLists();

    // The courier message being composed: (name, value) pairs.
    void QueueAssignment(const std::string& name, const std::string& value);
    void DropLastAssignment();
    void ClearAssignments();
    const std::vector<std::string>& PendingNames() const { return pendingNames_; }
    const std::vector<std::string>& PendingValues() const { return pendingValues_; }
    // Appends every non-empty pending value, each followed by "\".
    void JoinPendingValues(std::string& out) const;

private:
    // Memory first, then the settings unless a battle frame runs.
    void StoreText(const std::string& name, const std::string& text, bool writeThrough);
    void StoreNumber(const std::string& name, int32_t value, bool writeThrough);
    // A "#" name takes the text's decimal value, any other name the text.
    void StoreByKind(const std::string& name, const std::string& text, bool writeThrough);
    static bool WritesThrough(const std::string& name);

    std::unordered_map<std::string, int32_t> numbers_;
    std::unordered_map<std::string, std::string> texts_;
    std::vector<std::string> pendingNames_;
    std::vector<std::string> pendingValues_;
    std::unordered_map<std::string, UiList> lists_;
};
