// Expansion of variable references and the lines of the screens' text
// sources: variables, message texts, briefing and intro files.
#include "game/screens/text/ScreenText.h"

#include "game/app/shared/BriefingState.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/MpMirroredVariables.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/MapLocationViews.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/TextLines.h"
#include "game/scenario/BuiltinScenarios.h"

namespace {

// A file of exactly this size is still accepted.
constexpr uint32_t kMaxIntroFileSize = 1024 * 1024;
constexpr int kObjectivePasses = 49;

// Picks the lookup for the tag kind: computed names for "<VAR=", plain resolving for "<NVAR=".
std::string ValueOf(const std::string& name, bool computed, VariableStore& store) {
    return computed ? store.GetTextOrComputed(name) : store.ResolveText(name);
}

// Every reference of the tag replaced, searching again from the start of
// the value so that references a value holds expand too.
std::string ExpandPass(std::string work, const std::string& tag, bool computed,
                       VariableStore& store, ReferenceBudget& budget) {
    // Holds finished text that is not searched again. For "A<VAR=x>B" with x being "1<VAR=y>" and
    // y being "2", it grows from "A" to "A1" while work goes from "1<VAR=y>B" to "2B", giving
    // "A12B".
    std::string out;
    for (size_t at = work.find(tag); at != std::string::npos; at = work.find(tag)) {
        // A value that names itself would loop forever without this. On refusal the remaining
        // references stay in work and are returned as written.
        if (!budget.Spend(out.size() + work.size()))
            break;
        // Must come before the take, which drops everything in front of the tag as well as the
        // tag.
        out.append(work, 0, at);
        const std::string name = TakeMarkupReference(work, at, tag.size());
        if (computed)
            MpNoteMirroredVariable(name);
        work = ValueOf(name, computed, store) + work;
    }
    return out + work;
}

// A name that may stand as one component of a path.
bool IsBareName(const std::string& name) {
    // Separators, drive colons, wildcards and the dot names are refused, so a name taken from a
    // variable cannot point to another folder. Empty is refused too, so a caller that allows it
    // must test for that first.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/:*?") == std::string::npos;
}

// The text after the key's first ":", a "$" name replaced by its value.
std::string NameAfterColon(const std::string& key, VariableStore& store) {
    // A key without ":" is used whole, since npos + 1 is 0.
    std::string name = key.substr(key.find(':') + 1);
    std::string value;
    return name.starts_with('$') ? store.GetText(name, value) : name;
}

// The overriding copy of the file, whole; false when missing or too large.
bool ReadFoundFile(const std::string& category, const std::string& subFolder,
                   const std::string& fileName, uint32_t flags, CWMemFile& file) {
    FileSearch search;
    MakeFileSearch(subFolder.empty() ? nullptr : subFolder.c_str(), fileName.c_str(), search,
                   category.c_str(), flags);
    if (!search.NextFile(file, true, nullptr))
        return false;
    // The size is tested before a caller reads the contents into strings.
    if (file.Size() <= kMaxIntroFileSize)
        return true;
    Log("Screens: text file '%s' is larger than %u bytes, not shown", fileName.c_str(),
        kMaxIntroFileSize);
    return false;
}

void AppendFileLines(const std::string& subFolder, const std::string& fileName,
                     std::vector<std::string>& lines) {
    CWMemFile file;
    if (!ReadFoundFile("Scenarios\\", subFolder, fileName, 0, file))
        return;
    std::string line;
    // Stops at the end of the file or at the first read that does not return a positive result.
    while (!file.AtEnd() && ReadTextLine(line, file, false) > 0)
        lines.push_back(line);
}

// The whole file as one line, its "<VAR=" references expanded.
void AppendIntroFile(const std::string& category, const std::string& subFolder,
                     const std::string& fileName, uint32_t flags, VariableStore& store,
                     std::vector<std::string>& lines) {
    // Tested ahead of the name check, which would otherwise log an empty name as a bad one.
    if (fileName.empty())
        return; // no page named yet
    // An empty subfolder is allowed because AddOnIntro passes its folder inside the category
    // instead.
    if (!IsBareName(fileName) || (!subFolder.empty() && !IsBareName(subFolder))) {
        Log("Screens: intro text '%s' in '%s' is not a plain file name", fileName.c_str(),
            subFolder.c_str());
        return;
    }
    CWMemFile file;
    if (!ReadFoundFile(category, subFolder, fileName, flags, file))
        return;
    std::string text(file.Size(), '\0');
    // Shrinks the buffer to what was really read, so a short read leaves no trailing zero bytes.
    text.resize(file.Read(text.data(), file.Size()));
    // Drops the UTF-8 byte order mark, which would otherwise become part of the shown text.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);
    // The budget keeps a reference to the text, so the text must outlive it. ExpandPass works on
    // its own copy and leaves this one intact for the log.
    ReferenceBudget budget(text);
    lines.push_back(ExpandPass(text, kVarTag, true, store, budget));
}

// Splits the list at ":" and resolves each part by itself: a "$" name gives its variable's text as
// one line, a known message gives its lines, and anything else is shown literally.
void AppendParts(const std::string& partList, VariableStore& store,
                 std::vector<std::string>& lines) {
    size_t start = 0;
    for (;;) {
        const size_t end = partList.find(':', start);
        const std::string part =
            partList.substr(start, end == std::string::npos ? end : end - start);
        std::string text;
        if (part.starts_with('$')) {
            lines.push_back(store.GetText(part, text));
        } else if (GameMessageTexts().Lookup(part, text)) {
            // What precedes the message's first "\" is skipped: "id\one\two" gives the lines "one"
            // and "two". A message without "\" gives a single empty line.
            const size_t field = text.find('\\');
            ExpandMarkupLines(field == std::string::npos ? std::string() : text.substr(field + 1),
                              store, lines);
        } else {
            lines.push_back(part);
        }
        // Checked after the part is handled, so the last part is not lost and a list without ":"
        // counts as one part.
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

// Appends the parts of the key and, when objectives are wanted and map locations exist, one block
// for each objective found.
void GeneralRule(const std::string& key, bool objectives, VariableStore& store,
                 std::vector<std::string>& lines) {
    AppendParts(key, store, lines);
    if (!objectives || !App.mapLocations)
        return;
    // Passes count from 1 but the index handed on is zero-based, so at most indexes 0 to 48 are
    // tried. The first index that SetObjectiveVars refuses ends the list.
    for (int pass = 1; pass <= kObjectivePasses; ++pass) {
        int32_t minor = 0;
        if (!SetObjectiveVars(pass - 1, *App.mapLocations, minor))
            return;
        // A blank line sets each objective apart from what stands above it.
        lines.emplace_back();
        AppendParts(minor ? "OpenMinorVP" : "OpenMajorVP", store, lines);
    }
}

std::string ObjectiveKey(const std::string& key) {
    const int32_t kind = ScenarioObjectiveKind;
    // Kinds 1 and 2 are compared with the player's own value: kind 1 gives "OpenAtt" when
    // levels[0] is 1 and "OpenDef" when it is 2. Kinds without a text of their own fall back to
    // the key.
    if (kind == 1 || kind == 2)
        return kind == App.playerKey.levels[0] ? "OpenAtt" : "OpenDef";
    if (kind == 3)
        return "OpenLOS";
    return kind == 4 ? "OpenFind" : key;
}

void ScenarioInfo(const std::string& key, VariableStore& store, std::vector<std::string>& lines) {
    // Kind 0 has its text in a file under the scenario's folder; the other kinds build theirs from
    // message keys.
    if (ScenarioObjectiveKind == 0)
        AppendFileLines(CurrentScenarioName, ScenarioIntroTag(0), lines);
    else
        GeneralRule(ObjectiveKey(key), true, store, lines);
}

// The folder name of a mod or add-on: the part after its last "\".
std::string LastComponent(const std::string& name) {
    const size_t slash = name.rfind('\\');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

void AddOnIntro(const char* folder, const std::string& key, const std::string& extra,
                VariableStore& store, std::vector<std::string>& lines) {
    // Only the last component counts, so "modintrostr:Packs\Winter" reads from "Mods\Winter\". A
    // name ending in "\" leaves nothing and is refused below.
    const std::string name = LastComponent(NameAfterColon(key, store));
    if (!IsBareName(name)) {
        Log("Screens: intro folder '%s' is not a plain name", name.c_str());
        return;
    }
    AppendIntroFile(folder + name + "\\", "", extra, kSearchFolderOnly, store, lines);
}

// The briefing of the built-in scenario the "#" number names.
void BuiltInIntro(const std::string& key, std::vector<std::string>& lines) {
    const std::string number = key.substr(key.find(':') + 1);
    if (!number.starts_with('#'))
        return;
    const int title = std::atoi(number.c_str() + 1);
    // The number indexes a fixed table, so both ends are checked; outside them no line is added.
    if (title >= 0 && title < kBuiltinScenarioCount)
        AppendFileLines(BuiltinScenarios[static_cast<size_t>(title)], ScenarioIntroTag(0), lines);
}

} // namespace

// Grants one more reference if both limits allow it. A refusal does not lower left_, so the logged
// count is the number of references granted so far.
bool ReferenceBudget::Spend(size_t outputSize) {
    if (left_ > 0 && outputSize < kMaxMarkupOutput) {
        --left_;
        return true;
    }
    if (!logged_)
        Log("Screens: expansion of '%.80s' cut after %d references", text_.c_str(),
            kMaxMarkupReferences - left_);
    logged_ = true;
    return false;
}

// For "ab<VAR=x>cd" with at 2 and tagSize 5, the name starts at 7 and ends at 8: it returns "x"
// and leaves "cd". The "ab" is lost, so callers that need it copy it first. The tag must really
// stand at that position.
std::string TakeMarkupReference(std::string& work, size_t at, size_t tagSize) {
    const size_t nameAt = at + tagSize;
    const size_t close = work.find('>', nameAt);
    std::string name = work.substr(nameAt, close == std::string::npos ? close : close - nameAt);
    work = close == std::string::npos ? std::string() : work.substr(close + 1);
    return name;
}

std::string ExpandVarMarkup(const std::string& text, VariableStore& store) {
    ReferenceBudget budget(text);
    // The inner pass runs first, so "<NVAR=" tags inside variable values are replaced too. Both
    // passes draw on one budget.
    return ExpandPass(ExpandPass(text, kVarTag, true, store, budget), kNvarTag, false, store,
                      budget);
}

void ExpandMarkupLines(const std::string& text, VariableStore& store,
                       std::vector<std::string>& lines) {
    // One budget serves all parts, so the reference limit holds for the whole text and not per
    // line.
    ReferenceBudget budget(text);
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\\', start);
        std::string part = text.substr(start, end == std::string::npos ? end : end - start);
        const size_t at = part.find(kNvarTag);
        if (at != std::string::npos) {
            // Saved here because TakeMarkupReference discards what precedes the tag.
            const std::string before = part.substr(0, at);
            const std::string name = TakeMarkupReference(part, at, kNvarTag.size());
            part = before + store.ResolveText(name) + part;
        }
        // Runs after the number was put in, so "<VAR=" tags in that value expand as well.
        lines.push_back(ExpandPass(part, kVarTag, true, store, budget));
        if (end == std::string::npos)
            return;
        start = end + 1;
    }
}

// The first matching test wins, so the order matters: "msgtxt" keys ignore the extra argument, and
// "courmsg" overrides the prefixes below it. A key that matches none is treated as a ":" list of
// parts.
void ResolveScreenText(const std::string& key, std::vector<std::string>& lines,
                       VariableStore& store) {
    // Copied out before the lines are cleared, since the argument arrives in the list that carries
    // the result.
    const std::string extra = lines.empty() ? std::string() : lines.front();
    lines.clear();
    std::string text;
    if (key.starts_with("msgtxt"))
        lines.push_back(store.GetText("$msgtxt", text));
    else if (extra == "courmsg")
        GeneralRule(store.GetText(key, text), false, store, lines);
    else if (key.starts_with("sceninfo:"))
        ScenarioInfo(key, store, lines);
    else if (key.starts_with("introstr:"))
        AppendIntroFile("Scenarios\\", NameAfterColon(key, store), extra, 0, store, lines);
    else if (key.starts_with("modintrostr:"))
        AddOnIntro("Mods\\", key, extra, store, lines);
    else if (key.starts_with("dlcintrostr:"))
        AddOnIntro("DLC\\", key, extra, store, lines);
    else if (key.starts_with("introid:"))
        BuiltInIntro(key, lines);
    else if (key.starts_with("temparraybuff"))
        lines = TempTextLines;
    else if (key.starts_with("temptextbuff"))
        lines.emplace_back("tempbuff ");
    else
        GeneralRule(key, false, store, lines);
}
