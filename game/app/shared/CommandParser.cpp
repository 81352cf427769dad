/*
 * Converts command text of the form "name:first:second" into a GameCommand and back. ParseCommand
 * strips queue prefixes and modifier letters, looks up the name, and then either hands the rest to
 * the location-phrase parser or splits it into two texts that ApplyArgumentRule interprets by
 * command code. When parsing fails, the code is left at -1. Key bindings, which may hold several
 * commands in one text, are first cut apart at the command names.
 */
#include "game/app/shared/CommandParser.h"

#include "game/app/shared/CommandServices.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/app/shared/LocationPhrase.h"
#include "game/foundation/tables/NumberText.h"

#include <algorithm>
#include <string_view>

namespace {

// Checked again after each queue prefix is removed, so a prefix with nothing behind it is too
// short as well.
constexpr size_t kMinCommandLength = 3;
// TakeCommandName for a text too short to hold a name.
constexpr int32_t kTooShort = -2;
constexpr double kDefaultTurnDegrees = 10.0;

// Indexed by the argument of CmdTactics, 0 to 5, so the order of the texts matters.
constexpr const char* kTacticsTexts[] = {
    "Hold in Reserves",
    "Take the Objective",
    "Secure the Quadrant",
    "Protect the Quadrant and Take the Objective",
    "Secure the Quadrant and move to the location",
    "Move to the Location",
};

// "a:b:c" gives "b:c"; text without a colon gives an empty string.
std::string AfterFirstColon(const std::string& text) {
    const size_t colon = text.find(':');
    return colon == std::string::npos ? std::string() : text.substr(colon + 1);
}

// The modifier letters in front of a name: "A", then "M", then "A" again.
std::string_view TakeModifiers(std::string_view name, uint32_t& flags) {
    const auto take = [&name, &flags](char letter, uint32_t bit) {
        if (!name.empty() && name.front() == letter) {
            flags |= bit;
            name.remove_prefix(1);
        }
    };
    // Testing 'A' twice allows either order: "AMx" and "MAx" both set the two flags and leave "x".
    // Only capitals match, so a lower-case 'm' stays in the name.
    take('A', CommandFlagPassDown);
    take('M', CommandFlagNeedsPoint);
    take('A', CommandFlagPassDown);
    return name;
}

// The text comes from peers and scripts: it is appended, never used as a format.
void ReportUnknown(const std::string& text) {
    ActiveCommandServices().AddDebugLine("ERROR: Command not found - " + text);
}

bool IsDirectionOrder(int32_t code) {
    switch (code) {
    case CmdTactics:
    case CmdForceMove:
    case CmdMoveTo:
    case CmdMoveDir:
    case CmdRoadMarch:
    case CmdOrderDest:
    case CmdMoveFwd:
    case CmdMoveFormFwd:
        return true;
    default:
        return false;
    }
}

// The arguments after the name: the first into text, the rest into text2.
void SplitTexts(const std::string& args, GameCommand& command) {
    if (args.find(':') == std::string::npos)
        return;
    // Here args still starts with the name. For "name:12:a:b" the rest is "12:a:b", which makes
    // text "12" and text2 "a:b", later colons included.
    const std::string rest = AfterFirstColon(args);
    const size_t colon = rest.find(':');
    SetCommandText(command.text, rest.substr(0, colon));
    if (colon != std::string::npos)
        SetCommandText(command.text2, rest.substr(colon + 1));
}

FixedPos DecimalFixed(const char (&field)[CommandTextSize]) {
    return FixedPos::FromDouble(DecimalToDouble(CommandTextOf(field).c_str()));
}

int32_t DecimalInt(const char (&field)[CommandTextSize]) {
    return DecimalToInt(CommandTextOf(field).c_str());
}

// Used once the first argument has been resolved to an index, so that the remaining one moves to
// the front.
void MoveText2ToText(GameCommand& command) {
    SetCommandText(command.text, CommandTextOf(command.text2));
}

// Gives -1 both without a roster and for a name that isn't in it.
int32_t UnitIndexByName(const std::string& name) {
    const UnitRoster* roster = ActiveCommandServices().Roster();
    int32_t index = -1;
    if (!roster || !FindUnitByName(*roster, name, &index))
        return -1;
    return index;
}

void ApplyArgumentRule(GameCommand& command, int32_t issuerId, int32_t receiverId) {
    // Read before the switch, because some rules overwrite the texts.
    const bool hasText = !CommandTextEmpty(command.text);
    const bool hasText2 = !CommandTextEmpty(command.text2);
    switch (command.code) {
    case CmdWheelLeft:
    case CmdWheelRight:
    case CmdWheelLeftFwd:
    case CmdWheelLeftBck:
    case CmdWheelRightFwd:
    case CmdWheelRightBck:
        // Without an argument the wheel turns by the default 10 degrees.
        command.amount =
            hasText ? DecimalFixed(command.text) : FixedPos::FromDouble(kDefaultTurnDegrees);
        break;
    case CmdCourier:
        // The lookup must come before the move, which overwrites the unit's name.
        command.arg = UnitIndexByName(CommandTextOf(command.text));
        MoveText2ToText(command);
        break;
    case CmdTactics:
    case CmdSetGroup:
    case CmdAddPoints:
    case CmdSetFov:
    case CmdQuickSel:
    case CmdSplit:
    case CmdFormType:
    case CmdNewSel:
        command.arg = hasText ? DecimalInt(command.text) : 0;
        break;
    case CmdHelp:
        command.arg = issuerId;
        break;
    case CmdDetach:
        // Only a number of 1 or more replaces the unit id; "0" or no text leaves the caller's.
        if (hasText && DecimalInt(command.text) >= 1)
            command.unitId = DecimalInt(command.text);
        command.arg = 0;
        break;
    case CmdObjActivate:
        command.arg = ActiveCommandServices().FindMapLocation(CommandTextOf(command.text));
        MoveText2ToText(command);
        break;
    case CmdScout:
    case CmdScreen:
    case CmdRaid:
        if (hasText)
            ParseLocationPhrase(issuerId, command.code, CommandTextOf(command.text), command,
                                receiverId);
        break;
    case CmdWheelDir:
        // Both coordinates are needed; with only one, point2 keeps its earlier value.
        if (hasText && hasText2)
            command.point2 = FixedVec2{DecimalFixed(command.text), DecimalFixed(command.text2)};
        break;
    case CmdMoveFwd:
    case CmdMoveFormFwd:
        command.amount = hasText ? DecimalFixed(command.text) : FixedPos{};
        command.arg = hasText2 ? DecimalInt(command.text2) : 0;
        break;
    default:
        break;
    }
}

// movespec, wheelspec and wheeldest: the whole rest is a location phrase.
bool ParsePhraseCommand(GameCommand& command, int32_t code, const std::string& text,
                        const std::string& args, int32_t issuerId, int32_t receiverId) {
    if (code == CmdWheelDest)
        command.flags |= CommandFlagWheelDest;
    // The phrase is read as an ordinary move or wheel: CmdMoveSpec as CmdMoveTo, the two wheel
    // forms as CmdWheelDir.
    const int32_t target = code == CmdMoveSpec ? CmdMoveTo : CmdWheelDir;
    if (ParseLocationPhrase(issuerId, target, AfterFirstColon(args), command, receiverId))
        return true;
    // The phrase parser works on the command itself, so the code is reset whatever it left there.
    command.code = -1;
    ReportUnknown(text);
    return false;
}

// The command name behind any queue prefixes, with their flags and those of
// the modifier letters; `args` is left at the name. -1 for an unknown name.
int32_t TakeCommandName(GameCommand& command, std::string& args) {
    // Each round removes one prefix and its colon, so the text shrinks and the loop ends. Flags
    // add up over the rounds, and modifiers in front of a prefix count too.
    for (;;) {
        if (args.size() < kMinCommandLength)
            return kTooShort;
        uint32_t flags = command.flags;
        const std::string_view name =
            TakeModifiers(std::string_view(args).substr(0, args.find(':')), flags);
        command.flags = flags;
        const int32_t code = CommandCodeFromName(name);
        if (code != CmdAddCommQueue && code != CmdDelCommQueue)
            return code;
        command.flags |=
            code == CmdAddCommQueue ? CommandFlagAddToQueue : CommandFlagRemoveFromQueue;
        args = AfterFirstColon(args);
    }
}

} // namespace

// Resets only the code and flags; the caller must have prepared the other fields. Text that is too
// short fails without a debug line, while an unknown name or a bad location phrase is reported.
bool ParseCommand(GameCommand& command, const std::string& text, int32_t issuerId,
                  int32_t receiverId) {
    command.code = -1;
    command.flags = 0;
    std::string args = text;
    const int32_t code = TakeCommandName(command, args);
    if (code == kTooShort)
        return false;
    if (code < 0) {
        ReportUnknown(text);
        return false;
    }
    if (code == CmdMoveSpec || code == CmdWheelSpec || code == CmdWheelDest)
        return ParsePhraseCommand(command, code, text, args, issuerId, receiverId);
    if (IsDirectionOrder(code))
        command.flags |= CommandFlagDirection;
    if (code == CmdForm) {
        CommandServices& services = ActiveCommandServices();
        // The code is still -1 here, so a missing formation table also leaves the command marked
        // as invalid.
        if (!services.FormationTableLoaded())
            return false;
        const bool named = args.find(':') != std::string::npos;
        // Without an argument, the command text itself is looked up as the formation name.
        command.arg = services.FormationIdByName(named ? AfterFirstColon(args) : args);
    } else {
        SplitTexts(args, command);
    }
    // Set before ApplyArgumentRule, which chooses its rule by this code.
    command.code = code;
    ApplyArgumentRule(command, issuerId, receiverId);
    return true;
}

// A part that is a command name starts a new command; other parts are arguments of the one before.
// If foo and bar are names, "foo:1:2:bar:3" gives "foo:1:2" and "bar:3".
void ParseKeyBindingCommands(const std::string& text, std::vector<GameCommand>& commands) {
    std::string pending;
    // Doesn't empty pending: after a flush it is either replaced by the next name or no longer
    // needed.
    const auto flush = [&pending, &commands] {
        if (pending.empty())
            return;
        // A fresh command each time keeps fields of the previous one from carrying over.
        GameCommand command = FreshGameCommand();
        ParseCommand(command, pending, -1, -1);
        commands.push_back(command);
    };
    size_t start = 0;
    while (start <= text.size()) {
        // Without another colon the part runs to the end of the text; start then passes the size
        // and the loop stops.
        const size_t colon = std::min(text.find(':', start), text.size());
        const std::string part = text.substr(start, colon - start);
        start = colon + 1;
        // Doubled colons vanish, so "foo::1" is read as "foo:1".
        if (part.empty())
            continue;
        if (CommandCodeFromName(part) >= 0) {
            flush();
            pending = part;
        } else {
            pending += ":" + part;
        }
    }
    flush();
}

// Writes 'A' before 'M', an order TakeModifiers accepts. Queue and direction flags aren't written,
// and an empty text adds no colon: with both letters and text "12" the result is "AMname:12".
std::string CommandToString(const GameCommand& command) {
    std::string out;
    if (command.flags & CommandFlagPassDown)
        out += 'A';
    if (command.flags & CommandFlagNeedsPoint)
        out += 'M';
    out += CommandName(command.code);
    for (const std::string& text : {CommandTextOf(command.text), CommandTextOf(command.text2)}) {
        if (!text.empty())
            out += ":" + text;
    }
    return out;
}

std::string CommandDisplayText(const GameCommand& command) {
    const int32_t arg = command.arg;
    // The range check guards the table: argument 0 shows "Hold in Reserves", while 6 falls back to
    // the command name.
    if (command.code == CmdTactics && arg >= 0 && arg <= 5)
        return kTacticsTexts[arg];
    return std::string(CommandName(command.code));
}
