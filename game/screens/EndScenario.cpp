// The end of a scenario: points and high scores, the grading section of the
// scenario's INI, the end screen's variables, carry-over, and the end layout.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/CommandServices.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MessageTexts.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/SbcCampaign.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"
#include "game/foundation/tables/RuleDefines.h"
#include "game/scenario/CarryOver.h"
#include "game/scenario/HighScoreRecord.h"
#include "game/scenario/ScenarioFolder.h"
#include "game/screens/ScreenManager.h"
#include "game/units/BattleScript.h"
#include "game/units/UnitList.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

// Keys have the form "[section]name", so this matches the grade entry of a section.
constexpr const char* kGradeKey = "]grade";

// Adds every match of the search to the map in source order; false when
// nothing matched.
bool ReadInis(const std::string& folder, const std::string& pattern, IniMap& ini) {
    FileSearch search;
    MakeFileSearch(folder.c_str(), pattern.c_str(), search, "Scenarios\\", 0);
    CWMemFile file;
    bool found = false;
    while (search.NextFile(file, false, nullptr)) {
        ParseIni(file, ini);
        file.Close();
        found = true;
    }
    return found;
}

// The scenario's own file serves only a single-player game outside the sandbox. In the other
// cases, or when that file is not found, the sandbox template for the player's side is read.
IniMap ReadGradingIni(bool multi) {
    IniMap ini;
    if (CurrentScenarioName != "SandBox" && !multi &&
        ReadInis(CurrentScenarioName, "scenario.ini", ini))
        return ini;
    ReadInis("SandBox", SandboxIniTemplateName(App.playerKey.levels[0]), ini);
    return ini;
}

// Without a roster the side is 0, which LeadingSection treats as a tie.
int32_t Leading() {
    const UnitRoster* roster = ActiveCommandServices().Roster();
    return roster ? LeadingSide(*roster) : 0;
}

// Besides naming the section, this records the result in a running campaign when the campaign map
// is not showing. Calling it twice for one battle would record the result twice.
std::string LeadingSection() {
    const int32_t leading = Leading();
    if (RunningSbcCampaign && !ActiveGuiServices().IsCampaignMap())
        RunningSbcCampaign->RecordBattleResult(leading);
    if (leading == 0)
        return "EndTie";
    return leading == App.playerKey.levels[0] ? "EndMajWin" : "EndMajFail";
}

// The section with the highest threshold not above the score; when every
// threshold is above it, the lowest.
std::string SectionByScore(const IniMap& ini, int32_t score) {
    // With thresholds 0, 100 and 300, a score of 150 picks the section at 100, and a score of -20
    // picks the one at 0 through lowest.
    std::string best, lowest;
    int32_t bestAt = INT_MIN, lowestAt = INT_MAX;
    for (const auto& [key, value] : ini) {
        const size_t at = key.find(kGradeKey);
        if (at == std::string::npos)
            continue;
        const int32_t threshold = std::atoi(value.c_str());
        // The closing bracket stays in the section name, so "[endminwin]grade" yields
        // "[endminwin]", ready for ApplySection to match as a prefix.
        const std::string section = key.substr(0, at + 1);
        if (threshold <= score && threshold > bestAt)
            bestAt = threshold, best = section;
        if (threshold < lowestAt)
            lowestAt = threshold, lowest = section;
    }
    return best.empty() ? lowest : best;
}

// The message texts are asked first; a value they do not know is passed on to localization.
std::string EndText(const std::string& value) {
    std::string text;
    if (GameMessageTexts().Lookup(value, text))
        return text;
    return GetLocalizedText(value);
}

// Applies the section's keys; the end layout it names, or empty.
std::string ApplySection(const IniMap& ini, const std::string& section) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : ini) {
        if (key.compare(0, section.size(), section) == 0)
            keys.push_back(key);
    }
    // Sorting fixes the order in which the keys take effect, whatever order the map yields them
    // in.
    std::sort(keys.begin(), keys.end());
    std::string layout;
    for (const std::string& key : keys) {
        const std::string name = key.substr(section.size());
        const std::string& value = ini.at(key);
        if (name == "screen")
            layout = value;
        else if (name == "carryover" && !value.empty() && value[0] == '1' && App.carryOver != 0)
            SerializeCarryOver(CurrentScenarioName, true);
        else if (name != "grade" && name != "carryover")
            App.variables->SetLocal("$" + name, EndText(value));
    }
    return layout;
}

// Sends the grade through the ordinary command path for the selected unit, forced, instead of
// changing points directly.
void AddPoints(int32_t grade) {
    GameCommand command = FreshGameCommand();
    command.code = CmdAddPoints;
    command.arg = grade;
    TheUnitList.GetSelectedUnit(&command.unitId);
    RunWidgetCommand(command, true);
}

} // namespace

void ScreenManager::EndScenario(int32_t grade, const std::string* text) {
    VariableStore& variables = *App.variables;
    // The score is read before AddPoints runs, so the high score and the choice of section use the
    // points as they stood before this grade was added. The conversion skips the blanks that pad
    // the text.
    const int32_t score = std::atoi(variables.GetTextOrComputed("$playergrade").c_str());
    const bool multi = ActiveGuiServices().InMultiplayerSession();
    // Grades 0, 1 and 2 add no points. Of these, 0 still records a high score, while 1 and 2 do so
    // only in a multiplayer session.
    const bool points = grade > 2 || grade < 0;
    if (!multi && points)
        AddPoints(grade);
    if (grade == 0 || points || multi)
        RecordHighScore(App, static_cast<float>(score));
    variables.SetNumber("#gamewasmulti", multi ? 1 : 0);
    const IniMap ini = ReadGradingIni(multi);
    // In a session or a campaign the leading side decides the section and the given text is
    // ignored. Otherwise the text names it, and an empty or null text leaves the choice to the
    // score.
    std::string name = multi || RunningSbcCampaign ? LeadingSection() : (text ? *text : "");
    std::string section = name.empty() ? SectionByScore(ini, score) : "[" + name + "]";
    // Sections are compared character by character, so "EndTie" is looked up as "[endtie]".
    for (char& c : section)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string layout = ApplySection(ini, section);
    // A section without a screen key falls back to the layout named in the defines.
    if (layout.empty())
        layout = GetDefine("EndScreen", "Defines");
    GameCommand command = FreshGameCommand();
    ParseCommand(command, "loadlayout:" + layout, -1, -1);
    RunWidgetCommand(command, false);
    // The script is cleared last, after the end layout's command has been handed on.
    TheBattleScript.Clear();
}
