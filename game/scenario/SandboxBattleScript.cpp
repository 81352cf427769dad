/*
 * Builds the script as one CSV string, appending rows in a fixed order: time limit, give-up and
 * death, grades, rout checks. The setup supplies the ids and the score, while the application's
 * sandbox type and player key decide who gains from the time limit. Two globals drop or change
 * rows: IsCampaignMap leaves out the player's own end events, and MpSession changes the enemy
 * grade and leaves out the rout checks. The officer and commander ids must be in the setup before
 * the call, since they are copied into the rows as they stand.
 */
#include "game/scenario/SandboxBattleScript.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/MpSession.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"

namespace {

// When the time limit runs out: game ticks in a campaign battle, else the
// clock time from the start hour.
std::string LimitTime(const SandboxSetup& setup, bool campaignBattle) {
    std::string time;
    if (campaignBattle) {
        // Both operands are widened first, so a long limit in ticks cannot overflow 32 bits.
        const int64_t ticks = int64_t{setup.start} + int64_t{setup.timeLimit} * kTicksPerMinute;
        return std::to_string(ticks);
    }
    // A start of 8 with a limit of 90 minutes gives hour 8 + 1 and minute 30, written as 09:30:00.
    return FormatString(time, "%02d:%02d:00", setup.start + setup.timeLimit / 60,
                        setup.timeLimit % 60);
}

void AddTimeLimit(std::string& text, const GameApp& app, const SandboxSetup& setup,
                  bool campaignBattle) {
    const std::string t = LimitTime(setup, campaignBattle);
    std::string row;
    // Types 1 and 2 name the attacking army. With type 1 and a player in army 2, the player
    // defends, so the points for holding out go to the player's officer. Other types end the
    // battle with no points and no named ending.
    if (app.sandBox == 1 || app.sandBox == 2) {
        const bool playerAttacks = app.playerKey.levels[0] == app.sandBox;
        const std::string& defender = playerAttacks ? setup.enemyCommander : setup.playerOfficer;
        text += FormatString(row, "%s,%s,addpoints:%d,", t.c_str(), defender.c_str(), setup.score);
        text += "\n";
        text += FormatString(row, "%s,,endscenario:EndMajWin", t.c_str());
    } else {
        text += FormatString(row, "%s,,endscenario", t.c_str());
    }
    text += "\n\n";
}

// Levels 1 to 4 must be in use and level 5 empty, so a key of 1-1-2-3-1-0 passes, while a
// brigade's 1-1-2-3-0-0 and a company's 1-1-2-3-1-4 do not.
bool CommandsRegiment(const OobKey& key) {
    for (int level = 1; level <= 4; ++level)
        if (key.levels[level] == 0)
            return false;
    return key.levels[5] == 0;
}

void AddRow(std::string& text, const char* event, const std::string& id, const char* command) {
    text += std::string(event) + "," + id + "," + command + "\n\n";
}

void AddGrade(std::string& text, const std::string& id, const char* end, int32_t score) {
    std::string row;
    text += FormatString(row, "evtgrade,%s,endscenario:%s,,%d", id.c_str(), end, score);
    text += "\n\n";
}

} // namespace

std::string SandboxBattleScript(const GameApp& app, const SandboxSetup& setup,
                                bool campaignBattle) {
    std::string text = "Event,ToID,Command,FromID,X Coord,Z Coord,timevar\n\n";
    if (setup.timeLimit >= 1)
        AddTimeLimit(text, app, setup, campaignBattle);
    if (!IsCampaignMap) {
        if (CommandsRegiment(app.playerKey))
            AddRow(text, "evtgiveup", setup.playerOfficer, "endscenario:EndGiveUp");
        AddRow(text, "evtdeath", setup.playerOfficer, "endscenario:EndPlayerDie");
    }
    if (setup.score >= 1) {
        AddGrade(text, setup.playerCommander, "EndMajWin", setup.score);
        // In a multiplayer session the enemy commander's grade leads to the same ending as the
        // player's; otherwise it ends the battle as a failure.
        AddGrade(text, setup.enemyCommander, MpSession ? "EndMajWin" : "EndFail", setup.score);
    }
    if (!MpSession) {
        AddRow(text, "evtfailcheck", setup.playerCommander, "endscenario:EndRouted");
        AddRow(text, "evtfailcheck", setup.enemyCommander, "endscenario:EndRoutedEnemy");
    }
    return text;
}
