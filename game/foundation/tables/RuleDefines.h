// Lookups over INI files found by the content search: the rule defines (all
// defines.ini, then all battledef.ini, merged in source order), a value of a
// map's INI file and the type of a scenario. Text results are returned in
// SharedResultText and stay valid until the next such call.
#pragma once
#include "game/foundation/tables/IniMap.h"

// The merged rule defines; loaded by the first GetDefine that finds it empty.
extern IniMap RuleDefines;

const char* GetDefine(const char* key, const char* section);
// The define as an integer; the default when it is empty or absent.
int32_t GetDefineInt(const char* key, int32_t defaultValue, const char* section);
// From the first map INI file in Maps\ that gives a non-empty value; a file
// without the key gives the key's own text. Empty when no file matched.
const char* GetMapIniString(const char* key, const char* fileName, const char* section);
// "type" of section "Init" of the scenario folder's scenario.ini.
const char* GetScenarioType(const char* scenarioFolder);
