/*
 * Translates between command names and the integer codes the rest of the game passes around, and
 * answers two questions about a code: which class of executor runs it, and whether it carries the
 * pass-down mark. One constant table is the source for all of it, with a row's position serving as
 * the code. Going from code to name or class is a bounds check and an array read, while going from
 * name to code uses a hash index built from the table on first use. Both the indexed names and the
 * looked-up text pass through the same ASCII folding, so the two sides always meet in one
 * spelling. Nothing here changes after the index is built.
 */
#include "game/app/shared/CommandVocabulary.h"

#include <string>
#include <unordered_map>

namespace {

// The row does not store its code, so position is everything. A row inserted at 10 would shift the
// later ones by one, and CmdMoveTo (41) would then name "forcemove". New commands therefore belong
// at the end, together with a larger CommandCount.
struct VocabularyEntry {
    // Never null: the index builder turns each name into a string view, which reads up to the
    // terminating zero. If CommandCount grew without a matching row, the array would still compile
    // and its last name would be null. Keep names in lower case, because the pass-down test
    // compares them exactly.
    const char* name;
    CommandClass kind;
};

// One-letter aliases that keep a table row down to a name and a class.
constexpr CommandClass C = CommandClass::Chat;
constexpr CommandClass F = CommandClass::File;
constexpr CommandClass I = CommandClass::Interface;
constexpr CommandClass B = CommandClass::Battle;
constexpr CommandClass U = CommandClass::UnitOrder;

// Index = command code. "stop" appears twice; a lookup always finds 5.
constexpr VocabularyEntry kVocabulary[CommandCount] = {
    {"run", U},             // 0
    {"fire", U},            // 1
    {"retreat", U},         // 2
    {"wheelleft", U},       // 3
    {"wheelright", U},      // 4
    {"stop", U},            // 5
    {"form", U},            // 6
    {"advance", U},         // 7
    {"fallback", U},        // 8
    {"useroad", U},         // 9
    {"charge", U},          // 10
    {"route", U},           // 11
    {"aboutface", U},       // 12
    {"rally", U},           // 13
    {"casualty", U},        // 14
    {"orders", U},          // 15
    {"fightform", U},       // 16
    {"attach", U},          // 17
    {"courier", U},         // 18
    {"tactics", U},         // 19
    {"stop", U},            // 20
    {"donequad", U},        // 21
    {"donevp", U},          // 22
    {"doneloc", U},         // 23
    {"help", U},            // 24
    {"takecommand", U},     // 25
    {"setammo", U},         // 26
    {"highground", U},      // 27
    {"artyfirehold", U},    // 28
    {"artyfiretroops", U},  // 29
    {"artyfirecavalry", U}, // 30
    {"artyfirearty", U},    // 31
    {"artyfireai", U},      // 32
    {"limber", U},          // 33
    {"showunit", U},        // 34
    {"hideunit", U},        // 35
    {"plyrdest", U},        // 36
    {"switchcmn", U},       // 37
    {"resupply", U},        // 38
    {"detach", U},          // 39
    {"forcemove", U},       // 40
    {"moveto", U},          // 41
    {"movedir", U},         // 42
    {"movepath", U},        // 43
    {"roadmarch", U},       // 44
    {"goto", I},            // 45
    {"safeplace", U},       // 46
    {"objactivate", B},     // 47
    {"logmsg", B},          // 48
    {"delevt", B},          // 49
    {"tcommon", U},         // 50
    {"tcommoff", U},        // 51
    {"killoff", U},         // 52
    {"weather", B},         // 53
    {"enddir", U},          // 54
    {"orderdest", U},       // 55
    {"takecover", U},       // 56
    {"follow", U},          // 57
    {"scout", U},           // 58
    {"screen", U},          // 59
    {"guard", U},           // 60
    {"raid", U},            // 61
    {"clearwaypoints", U},  // 62
    {"addwaypoint", U},     // 63
    {"mrightflank", U},     // 64
    {"mleftflank", U},      // 65
    {"mrightoblique", U},   // 66
    {"mleftoblique", U},    // 67
    {"altstart", U},        // 68
    {"splitbrig", U},       // 69
    {"loadlevel", F},       // 70
    {"closelevel", I},      // 71
    {"loadspec", F},        // 72
    {"loadgame", F},        // 73
    {"savegame", F},        // 74
    {"quickload", F},       // 75
    {"loadscreen", I},      // 76
    {"popscreen", I},       // 77
    {"close", I},           // 78
    {"exit", F},            // 79
    {"setvars", I},         // 80
    {"begrandom", F},       // 81
    {"ranrandom", I},       // 82
    {"loadkt", F},          // 83
    {"loadscen", F},        // 84
    {"delsave", F},         // 85
    {"highscore", I},       // 86
    {"gatherhigh", I},      // 87
    {"playmp3", I},         // 88
    {"mycourier", B},       // 89
    {"setleaders", I},      // 90
    {"applyoptions", F},    // 91
    {"endscenario", I},     // 92
    {"ranevt", B},          // 93
    {"stopmp3", I},         // 94
    {"follownone", U},      // 95
    {"getaway", U},         // 96
    {"resign", I},          // 97
    {"loadoptions", F},     // 98
    {"defaultoptions", I},  // 99
    {"closenomusic", I},    // 100
    {"gathercarry", I},     // 101
    {"walk", U},            // 102
    {"forcepath", U},       // 103
    {"setvar", I},          // 104
    {"lobbyfree", I},       // 105
    {"lobbylogon", I},      // 106
    {"lobbycreate", I},     // 107
    {"lobbysend", I},       // 108
    {"lobbysendroom", I},   // 109
    {"lobbyenterroom", I},  // 110
    {"lobbyleaveroom", I},  // 111
    {"lobbycreateroom", I}, // 112
    {"lobbylaunch", I},     // 113
    {"multiload", I},       // 114
    {"multilaunch", I},     // 115
    {"multifree", I},       // 116
    {"multisendchat", C},   // 117
    {"multisetofficer", I}, // 118
    {"multisetscen", I},    // 119
    {"multihost", I},       // 120
    {"multijoin", I},       // 121
    {"setgroup", I},        // 122
    {"lockunit", U},        // 123
    {"unlockunit", U},      // 124
    {"target", U},          // 125
    {"sunrise", I},         // 126
    {"sunset", I},          // 127
    {"night", I},           // 128
    {"joinbrig", U},        // 129
    {"gotosel", I},         // 130
    {"altform", U},         // 131
    {"movemodup", I},       // 132
    {"movemoddn", I},       // 133
    {"savemods", F},        // 134
    {"mpsandbox", F},       // 135
    {"tcallon", B},         // 136
    {"tcalloff", B},        // 137
    {"targetsel", U},       // 138
    {"guardsel", U},        // 139
    {"joinbrigsel", U},     // 140
    {"onlylimber", U},      // 141
    {"onlyunlimber", U},    // 142
    {"onlymount", U},       // 143
    {"onlydismount", U},    // 144
    {"onlylaydown", U},     // 145
    {"onlyriseup", U},      // 146
    {"moveforward", I},     // 147
    {"movebackward", I},    // 148
    {"moveup", I},          // 149
    {"movedown", I},        // 150
    {"rotateright", I},     // 151
    {"rotateleft", I},      // 152
    {"rankup", I},          // 153
    {"rankdown", I},        // 154
    {"ranknext", I},        // 155
    {"rankprev", I},        // 156
    {"toggletrees", I},     // 157
    {"pause", I},           // 158
    {"dumpunused", F},      // 159
    {"zoom", I},            // 160
    {"togglehud", I},       // 161
    {"dumplocs", F},        // 162
    {"dumpdead", F},        // 163
    {"speedup", I},         // 164
    {"speeddown", I},       // 165
    {"camfollow", I},       // 166
    {"chat", C},            // 167
    {"gotounit", I},        // 168
    {"popcourmsg", I},      // 169
    {"clearcourmsg", I},    // 170
    {"sendcourmsg", I},     // 171
    {"multicourmsg", B},    // 172
    {"movespec", U},        // 173
    {"wheelspec", U},       // 174
    {"wheeldir", U},        // 175
    {"moveleft", I},        // 176
    {"moveright", I},       // 177
    {"stopsfx", I},         // 178
    {"movefwd", U},         // 179
    {"moveformfwd", U},     // 180
    {"marchmusic", U},      // 181
    {"fillmpserver", I},    // 182
    {"attackmarch", U},     // 183
    {"justrun", U},         // 184
    {"addpoints", U},       // 185
    {"deactivate", F},      // 186
    {"lobbyenterpass", I},  // 187
    {"dumpgamedb", F},      // 188
    {"dumpscen", F},        // 189
    {"setfov", I},          // 190
    {"dumpoobscen", F},     // 191
    {"mapport", I},         // 192
    {"lobbyrefresh", I},    // 193
    {"immortal", U},        // 194
    {"mortal", U},          // 195
    {"tcofficers", U},      // 196
    {"courdoc", U},         // 197
    {"quicksel", I},        // 198
    {"addcourtxt", I},      // 199
    {"surrender", I},       // 200
    {"tacorders", U},       // 201
    {"tacreserve", U},      // 202
    {"tacvp", U},           // 203
    {"tacquad", U},         // 204
    {"tacquadvp", U},       // 205
    {"tacquadloc", U},      // 206
    {"tacloc", U},          // 207
    {"tachold", U},         // 208
    {"teamchat", C},        // 209
    {"multikick", I},       // 210
    {"toggleflags", I},     // 211
    {"loadreplay", F},      // 212
    {"delreplay", F},       // 213
    {"savereplay", F},      // 214
    {"replay_play", B},     // 215
    {"replay_frame", B},    // 216
    {"unitsonly", I},       // 217
    {"wheeldest", U},       // 218
    {"setcourvars", I},     // 219
    {"split", U},           // 220
    {"unsplit", U},         // 221
    {"state", U},           // 222
    {"loadlayout", I},      // 223
    {"volleyon", U},        // 224
    {"volleyoff", U},       // 225
    {"poplayout", I},       // 226
    {"msgbox", I},          // 227
    {"wheelleftfwd", U},    // 228
    {"wheelleftbck", U},    // 229
    {"wheelrightfwd", U},   // 230
    {"wheelrightbck", U},   // 231
    {"begcampaign", F},     // 232
    {"loadcampaign", F},    // 233
    {"savecampaign", F},    // 234
    {"formtype", U},        // 235
    {"newsel", I},          // 236
    {"flushcommqueue", I},  // 237
    {"addcommqueue", I},    // 238
    {"sendcommqueue", I},   // 239
    {"delcommqueue", I},    // 240
    {"flushvars", I},       // 241
    {"sbcdetach", I},       // 242
    {"sbcattach", I},       // 243
    {"sbcpause", I},        // 244
    {"sbcplay", I},         // 245
    {"sbcfastplay", I},     // 246
    {"sbcsave", F},         // 247
    {"sbcbattle", I},       // 248
    {"sbcretreat", I},      // 249
    {"sbcsetdest", I},      // 250
    {"sbcfight", F},        // 251
    {"loadmenu", B},        // 252
    {"loadbar", I},         // 253
    {"closebar", I},        // 254
    {"loadcour", I},        // 255
    {"delcampaign", F},     // 256
    {"winbattle", I},       // 257
    {"showmenu", B},        // 258
    {"parsecmd", I},        // 259
    {"loadbarcour", I},     // 260
    {"sbctrain", I},        // 261
    {"playatloc", U},       // 262
    {"benchmark", I},       // 263
};

// Plain range arithmetic instead of tolower, whose result depends on the locale. 'Q' (81) becomes
// 81 - 65 + 97 = 113, 'q'. Bytes above 127 fall outside the range whether char is signed or not,
// and come back unchanged.
constexpr char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

// The view points at a string literal in the table, so it stays valid for the whole run and
// callers may keep it. For a code out of range, such as the -1 of a failed lookup, the view is
// empty and its data pointer is null.
std::string_view CommandName(int32_t code) {
    if (code < 0 || code >= CommandCount)
        return {};
    return kVocabulary[code].name;
}

CommandClass CommandClassOf(int32_t code) {
    // The fallback has to be named outright: a value-initialised CommandClass would be Chat, the
    // first enumerator. With this test the -1 of a failed name lookup can be passed in directly
    // and comes out as neither chat nor a unit order.
    if (code < 0 || code >= CommandCount)
        return CommandClass::Interface;
    return kVocabulary[code].kind;
}

// Walks both texts in step. `other` must be a non-null, zero-terminated string, since its length
// is never measured beforehand.
bool EqualsNoCase(std::string_view text, const char* other) {
    size_t i = 0;
    for (; i < text.size(); ++i) {
        // The terminator test comes first and stops the walk at the end of `other`: "stopsfx"
        // against "stop" fails at index 4 without reading further. It also makes a zero byte
        // inside `text` a mismatch.
        if (other[i] == '\0' || FoldAscii(text[i]) != FoldAscii(other[i]))
            return false;
    }
    // `text` is used up here, but `other` may go on: "stop" against "stopsfx" reaches index 4,
    // finds 's' and is unequal. Two empty texts are equal.
    return other[i] == '\0';
}

namespace {

// Works on a copy because the view's characters belong to the caller, and because the index is
// keyed by std::string.
std::string FoldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded)
        c = FoldAscii(c);
    return folded;
}

// Folded name -> code; a name listed twice keeps its first code ("stop" is 5).
const std::unordered_map<std::string, int32_t>& NameIndex() {
    // Built by the first caller, once even if several threads arrive together, and constant from
    // then on. The table is a compile-time constant, so a call during static initialisation works
    // as well.
    static const std::unordered_map<std::string, int32_t> index = [] {
        std::unordered_map<std::string, int32_t> built;
        // Ascending order matters, because emplace leaves an existing key alone. Code 5 claims
        // "stop" and code 20 is then ignored; counting down or assigning through operator[] would
        // give a different winner.
        for (int32_t code = 0; code < CommandCount; ++code)
            built.emplace(FoldedName(kVocabulary[code].name), code);
        return built;
    }();
    return index;
}

} // namespace

int32_t CommandCodeFromName(std::string_view name) {
    // Stripping must precede folding, since only the upper-case letter marks a modifier: "AMstop"
    // loses two letters and gives 5, while "advance" keeps its 'a' and gives 7. By the same rule
    // "Advance" is looked up as "dvance" and gives -1, though "Stop" still finds 5. The size test
    // comes first, so front() is never called on an empty view.
    while (name.size() > 2 && (name.front() == 'A' || name.front() == 'M'))
        name.remove_prefix(1);
    const auto& index = NameIndex();
    const auto found = index.find(FoldedName(name));
    // An empty name ends up here as -1 too, as no row has an empty name.
    return found == index.end() ? -1 : found->second;
}

// Works by exclusion: a code in range is marked unless its name is listed or it is the second
// "stop". A newly added command is therefore marked until its name is put in the list. The match
// is on the whole name, so "moveformfwd" (180) is unmarked while "movefwd" (179) is marked.
bool CommandHasPassDownMark(int32_t code) {
    // The movement and formation commands, which become slot orders; code 20
    // is the second "stop".
    static constexpr const char* kUnmarked[] = {
        "wheelleft",     "wheelright",    "form",      "route",      "rally",        "casualty",
        "resupply",      "forcemove",     "moveto",    "movedir",    "movepath",     "roadmarch",
        "goto",          "killoff",       "orderdest", "follownone", "getaway",      "gathercarry",
        "gotosel",       "moveformfwd",   "surrender", "state",      "wheelleftfwd", "wheelleftbck",
        "wheelrightfwd", "wheelrightbck", "formtype"};
    // Has to be excluded by number, because by name it cannot be told from code 5, which is
    // marked.
    constexpr int32_t kSecondStop = 20;
    // The range test cannot be left to CommandName: its empty view would match no listed name, and
    // a code such as -1 would fall through to true.
    if (code < 0 || code >= CommandCount || code == kSecondStop)
        return false;
    for (const char* name : kUnmarked) {
        // Compares characters, not pointers, and case counts. A misspelt list entry matches
        // nothing and silently leaves its command marked.
        if (CommandName(code) == name)
            return false;
    }
    return true;
}
