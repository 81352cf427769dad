// The rule files of the game, each with its class: class 2 files hold the
// battle rules that a multiplayer game must take from the host and never from
// a mod; class 1 files may come from mods. The integrity sum of the rule files
// covers the first 17 names in this order.
#pragma once

struct RuleFileClass {
    const char* name;
    int ruleClass;
};

inline constexpr RuleFileClass kRuleFileClasses[22] = {
    {"artillery.csv", 2},  {"artytables.csv", 2}, {"battledef.ini", 2},   {"defines.ini", 1},
    {"drills.csv", 2},     {"efx.csv", 1},        {"gamefonts.csv", 1},   {"gfx.csv", 1},
    {"gscreens.csv", 1},   {"mscreens.csv", 1},   {"munitions.csv", 2},   {"replroster.csv", 2},
    {"rifles.csv", 2},     {"sfx.csv", 1},        {"statetables.csv", 2}, {"unitattributes.csv", 2},
    {"unitglobal.csv", 2}, {"unitmodel.csv", 2},  {"unitpack.csv", 1},    {"gfxpack.csv", 1},
    {"unittype.csv", 2},   {"courier.csv", 1}};

// The class of a rule-file name (lower case), 0 when it is none.
int RuleFileClassOf(const char* lowerName);
