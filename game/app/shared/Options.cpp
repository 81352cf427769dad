/*
 * Holds the option rows and moves their values between the game's INI settings and the UI
 * variables. ApplyOptions walks the table, lets OptionScope decide which rows may move in the
 * present battle and session state, and has MoveOption copy each one; it then refreshes what
 * depends on the values. App.variables must be set first, otherwise nothing is moved or refreshed.
 * OptionDefaultsToVariables fills only the variables, so its defaults reach the rows and settings
 * with a later save.
 */
#include "game/app/shared/Options.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/VariableStore.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/tables/IniMap.h"

#include <cstring>
#include <string>

// Columns are value, default, flags, section, key, variable and multiplayer variable. kOptionCount
// must match the number of rows: a spare entry would have a null key, which FindOption passes to
// strcmp.
OptionRow OptionsTable[kOptionCount] = {
    {0, 2, 0x2, "Options", "difficulty", "#optdifficulty", "#optMPdifficulty"},
    {0, 0, 0x10, "Options", "keepdead", "#optkeepdead", ""},
    {0, 1, 0x10, "Options", "showsmoke", "#optkeepsmoke", ""},
    {0, 1, 0x10, "Options", "artyeffects", "#optkeepboom", ""},
    {0, 0, 0x10, "Options", "showpath", "#optshowpath", ""},
    {0, 0, 0x10, "Options", "noeffects", "#optnoeffects", ""},
    {0, 1, 0x10, "Options", "showtarget", "#optshowtarget", ""},
    {0, 0, 0x10, "Options", "autosave", "#optautosave", ""},
    {0, 3, 0x2, "Options", "uniformlvl", "#optuniformlvl", "#optMPuniformlvl"},
    {0, 0, 0x2, "Options", "spriteratio", "#optspriteratio", "#optMPspriteratio"},
    {0, 0, 0, "Initialization", "Full Screen", "#optfullscreen", ""},
    {0, 0, 0, "Initialization", "Screen Res", "#optscrres", ""},
    {0, 0, 0x1, "Custom", "ailvl", "#optailvl", ""},
    {0, 0, 0x1, "Custom", "moralelvl", "#optmoralelvl", ""},
    {0, 100, 0x1, "Custom", "regstrength", "#optregstrength", ""},
    {0, 0, 0x2, "Custom", "plyrradius", "#optplyrradius", "#optMPplyrradius"},
    {0, 0, 0x2, "Custom", "courierlvl", "#optcourierlvl", "#optMPcourierlvl"},
    {0, 2, 0x2, "Custom", "minimap", "#optmaplvl", "#optMPmaplvl"},
    {0, 100, 0, "MapPerf", "densityfact", "#optdensityfact", ""},
    {0, 1, 0x10, "Options", "wraptrees", "#optwraptrees", ""},
    {0, 200, 0x10, "Options", "transtree", "#opttranstree", ""},
    {0, 0, 0, "Options", "transall", "#opttransall", ""},
    {0, 2, 0, "MapPerf", "visradius", "#optvisradius", ""},
    {0, 3, 0x2, "MapPerf", "objlevel", "#optmapobjlvl", "#optMPmapobjlvl"},
    {0, 1, 0, "MapPerf", "worldwrap", "#optworldwrap", ""},
    {0, 50, 0, "MapPerf", "maxdecals", "#optmaxdecals", ""},
    {0, 1, 0, "Options", "ambientsnd", "#optambientsnd", ""},
    {0, 1, 0, "Options", "marchmusic", "#optmarchmusic", ""},
    {0, 0, 0x10, "Options", "nonavmove", "#optnonavmove", ""},
    {0, 30, 0x10, "MapPerf", "CamFwdSpeed", "#optgospeed", ""},
    {0, 30, 0x10, "MapPerf", "CamPanSpeed", "#optstrafespeed", ""},
    {0, 30, 0x10, "MapPerf", "CamUpSpeed", "#optrisespeed", ""},
    {0, 12, 0x10, "MapPerf", "CamTurnSpeed", "#optturnspeed", ""},
    {0, 1500, 0x10, "MapPerf", "ObjClip", "#optobjdrawdist", ""},
    {0, 1500, 0x10, "MapPerf", "UnitClip", "#optunitdrawdist", ""},
    {0, 1500, 0x10, "MapPerf", "TreeClip", "#opttreedrawdist", ""},
    // The speed the battle bar sets stays out of the in-battle moves, which
    // would put back the option variable's or the settings' older value.
    {0, 1, 0x1, "Options", "timewarp", "#opttimewarp", ""},
    {0, 1, 0x2, "Options", "realism", "#optrealism", "#optMPrealism"},
    {0, 1, 0x10, "Options", "autocourmess", "#optautocourmess", ""},
    {0, 0, 0x10, "Options", "hitsmove", "#opthitsmove", ""},
    {0, 50, 0, "Options", "musicvol", "#optmusicvol", ""},
    {0, 0, 0, "Options", "language", "#optlanguage", ""},
    {0, 0, 0, "Options", "hidemenus", "#opthidemenus", ""},
};

// The section is not compared, so keys must be unique over all sections. The pointer leads into
// OptionsTable itself, and writing through it changes the live option.
OptionRow* FindOption(const char* key) {
    for (OptionRow& row : OptionsTable) {
        if (std::strcmp(row.key, key) == 0) {
            return &row;
        }
    }
    return nullptr;
}

int32_t OptionValue(const char* key) {
    const OptionRow* row = FindOption(key);
    if (!row) {
        Log("Option \"%s\" is not in the options table", key);
        return 0;
    }
    return row->value;
}

namespace {

// Which rows may move now, and whether they go by their multiplayer names.
struct OptionScope {
    // Both states are read once when the scope is made, so one pass over the table judges every
    // row alike.
    bool inBattle = BattleMapLoaded;
    bool inSession = MpSession != nullptr;
    bool Skips(const OptionRow& row) const {
        // In a battle "keepdead" (0x10) may move while "difficulty" (0x2) may not.
        if (inBattle && !(row.flags & 0x10)) {
            return true;
        }
        if (inSession && (row.flags & 0x1)) {
            return true;
        }
        // In a session before the battle a row without a multiplayer variable has nothing to move
        // to, so "keepdead" is skipped there although its flags would let it pass.
        return UsesMpNames() && row.mpVariable[0] == '\0';
    }
    bool UsesMpNames() const { return inSession && !inBattle; }
};

void MoveOption(OptionRow& row, bool save, bool mpNames, VariableStore& store) {
    // In a session before the battle "difficulty" is stored as "MPdifficulty", which keeps the
    // single-player setting apart; once the battle is loaded the plain names apply again.
    const std::string key = mpNames ? std::string("MP") + row.key : std::string(row.key);
    const char* variable = mpNames ? row.mpVariable : row.variable;
    if (save) {
        // Both directions pass through row.value, so the table agrees with the settings and the
        // variable after either one.
        row.value = store.GetNumber(variable);
        GameIniSetInt(row.section, key.c_str(), row.value);
    } else {
        row.value = GameIniGetInt(row.section, key.c_str(), row.defaultValue);
        store.SetNumber(variable, row.value);
    }
}

} // namespace

void ApplyOptions(bool save) {
    if (!App.variables) {
        Log("Options not applied: no UI variable store");
        return;
    }
    const OptionScope scope;
    for (OptionRow& row : OptionsTable) {
        if (!scope.Skips(row)) {
            MoveOption(row, save, scope.UsesMpNames(), *App.variables);
        }
    }
    // A save during a battle must reach the derived camera and draw values at once; `false` leaves
    // the debug and input settings unread.
    if (save && scope.inBattle) {
        LoadOptions(UnitsPerYard, false);
    }
    // Runs after the rows have moved, since a move would overwrite the zeros. Only the table is
    // changed: the settings and variables keep their numbers. Both keys must stay in the table, as
    // the result of FindOption is used without a null check.
    if (GameIniGetInt("Debug", "ErinfMgazy", 0) != 0) {
        FindOption("plyrradius")->value = 0;
        FindOption("courierlvl")->value = 0;
    }
    // The option is a percentage: 50 becomes 0.5. It is read after the move so that a new volume
    // takes effect in the same call.
    QV.media.mp3.SetVolume(static_cast<float>(OptionValue("musicvol")) / 100.0f);
    ApplyLanguage();
}

void OptionDefaultsToVariables() {
    if (!App.variables) {
        Log("Option defaults not set: no UI variable store");
        return;
    }
    const bool inSession = MpSession != nullptr;
    for (const OptionRow& row : OptionsTable) {
        // A loaded battle decides first, session or not, and allows the 0x10 rows. Outside a
        // battle a session allows the 0x2 rows, and without a session every row is reset.
        const bool reset =
            BattleMapLoaded ? (row.flags & 0x10) != 0 : !inSession || (row.flags & 0x2) != 0;
        if (reset) {
            App.variables->SetNumber(row.variable, row.defaultValue);
        }
    }
}
