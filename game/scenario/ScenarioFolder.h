// The generated scenario's folder: its scenario.ini made from the sandbox
// template of the player's army with the generator's keys, and the file names
// that language keys give to its briefing and screen files.
#pragma once
#include "game/foundation/oob/OobKey.h"
#include "game/foundation/tables/IniMap.h"

#include <cstdint>
#include <string>

// The generator's keys of a sandbox battle.
struct SandboxIniValues {
    std::string map;
    // 1..4: attack, defend, line of sight, strategic points.
    int32_t battleType = 1;
    // 1..4.
    int32_t size = 1;
    // The score target from which the grades follow.
    int32_t score = 0;
    int32_t startHour = 0;
    OobKey playerKey;
    // A battle of the sandbox campaign: its name, time in ticks and number.
    bool inCampaign = false;
    std::string campaign;
    int32_t gameTime = 0;
    int32_t battleIndex = 0;
};

// "scen_Army1.ini" for a player of army 1, "scen_Army2.ini" otherwise.
std::string SandboxIniTemplateName(int32_t playerArmy);
// Sets the generator's keys; keys it does not set stay as they are.
void SetSandboxIniKeys(IniMap& ini, const SandboxIniValues& values);
// Reads the template of the player's army (the last content source's copy
// in Scenarios\SandBox\), sets the keys and writes scenario.ini into
// Scenarios\SandBox\ of the user data folder, beside the old file first and
// then over it. Control characters are dropped from every value. False when
// the file could not be written.
bool WriteSandboxScenarioIni(const SandboxIniValues& values);
// The file name that a scenario text kind's language key translates to (0
// the briefing, 1-4 the sandbox intro texts, 5 the screen file); empty, with
// a log line, when the translation is not a plain file name.
std::string ScenarioTextFileName(unsigned kind);
