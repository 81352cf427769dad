// The names that game code addresses by number. The order is part of the
// interface: units and the battle code publish their panel values by index.
#include "game/app/shared/VariableStore.h"

namespace {

// clang-format off
constexpr const char* kNames[VariableStore::PredefinedCount] = {
    /*   0 */ "terrain", "name", "name2", "name3", "men",
    /*   5 */ "explvl", "morale", "fatigue", "weather", "timer",
    /*  10 */ "grade", "disposition", "orders", "moralecur", "moralemin",
    /*  15 */ "moralemax", "fatiguecur", "fatiguemin", "fatiguemax", "mencur",
    /*  20 */ "menstart", "mencas", "attached", "rallying", "leaderbonus",
    /*  25 */ "unitbonus", "visible", "defbonus", "ammo", "ammostr",
    /*  30 */ "ammostart", "ammoman", "ammospr", "status", "moralelvl",
    /*  35 */ "fatiguelvl", "targets", "blocked", "casstart", "weapon",
    /*  40 */ "weapon2", "weaponmax", "weaponopt", "mendead", "enemydead",
    /*  45 */ "obj1", "obj2", "obj3", "objdone1", "objdone2",
    /*  50 */ "objdone3", "flankfire", "elevbonus", "resting", "skill%dcur",
    /*  55 */ "skill%dmax", "expcur", "expmax", "leadcur", "leadmax",
    /*  60 */ "abilcur", "abilmax", "loycur", "loymax", "initcur",
    /*  65 */ "initmax", "takecomm", "ordernum", "formnum", "regstate",
    /*  70 */ "useroads", "artyammo", "artyfire", "artylimber", "limcur",
    /*  75 */ "limmax", "artyammo1", "artyammo2", "artyammo3", "artyammo4",
    /*  80 */ "mounted", "objtimer", "officer", "artyminrange%d", "artymaxrange%d",
    /*  85 */ "rank", "sellead1", "sellead2", "sellead3", "sellead4",
    /*  90 */ "sellead5", "unittype", "caskilled", "caswound", "casdesert",
    /*  95 */ "mencaparty", "reloadsec", "follow", "stabsec", "normx",
    /* 100 */ "normy", "groupnum", "terrainval", "shootover", "screenunitid",
    /* 105 */ "side", "mpplayername", "hidden", "gameversion", "replaybeg",
    /* 110 */ "replayend", "infort", "fortcapacity", "fortcapacityMAX", "fortdamage",
    /* 115 */ "fortdamageMAX", "fortname", "selunitID", "formtype", "volley",
    /* 120 */ "barval", "townname", "halt", "campgame", "txtid",
    /* 125 */ "namefull", "townstat", "townid", "plyrside", "terrainid",
    /* 130 */ "sbccampover", "unitAItype", "onlyoffAItype", "$playername", "$playergrade",
    /* 135 */ "$mylocalip", "$msgmeat", "$msgtime", "$msgsender",
};
// clang-format on

} // namespace

// The index is the position in kNames: 0 gives "terrain", 4 gives "men" and 138 gives
// "$msgsender". Inserting a name in the middle would shift all later ones and make callers that
// use fixed numbers address the wrong variable. A negative index, or one at or past
// PredefinedCount, gives null, so callers must check before using the text as a string. Raising
// PredefinedCount without adding a name leaves a null entry at the end. Names such as "skill%dcur"
// come back with the "%d" still in them, for the caller to fill in. The result points to a string
// literal: it stays valid throughout the program and must not be freed.
const char* VariableStore::PredefinedName(int index) {
    return index >= 0 && index < PredefinedCount ? kNames[index] : nullptr;
}
