/*
 * Turns one order phrase into the point of a GameCommand. ParseLocationPhrase fills in the unit,
 * code and direction flag, splits the phrase at ':' and tries the first word as a compass name. A
 * moveto with another word goes on to UnitRelativePoint, which finds a reference unit and places
 * the receiver beside it through RelationPoint, or hands the word to PlainPoint. Units and
 * objectives come from the active CommandServices, so without a roster there only compass phrases
 * of other codes than moveto resolve.
 */
#include "game/app/shared/LocationPhrase.h"

#include "game/app/shared/CommandServices.h"
#include "game/app/shared/CommandVocabulary.h"
#include "game/foundation/files/PathText.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/NumberText.h"

namespace {

// 0.707 as a FixedPos, truncated.
constexpr FixedPos kDiagonal = FixedPos::FromRaw(189783867);
constexpr FixedPos kOne = FixedPos::FromRaw(FixedPos::One);
constexpr FixedPos kZero = FixedPos::FromRaw(0);

constexpr int32_t kUnitGapYards = 3;

FixedPos Yards(int32_t n) {
    return FixedPos::MulInt(UnitsPerYard, n);
}

// Sums with a formation extent go through single-precision floats.
FixedPos FloatSum(FixedPos a, FixedPos b) {
    // A float keeps 24 significant bits, so a large sum can differ in its lowest bits from a plain
    // fixed-point addition; replacing this would shift the computed places slightly.
    return FixedPos::FromFloat(FixedPos::ToFloat(a) + FixedPos::ToFloat(b));
}

// Compares whole words, case included, so "north" does not match "northeast"; -1 sends the phrase
// on to the other forms.
int CompassIndex(const std::string& word) {
    for (int i = 0; i < CompassCount; ++i) {
        if (word == CompassNames[i])
            return i;
    }
    return -1;
}

// The compass forms: a distance from the receiver's destination for moveto,
// the direction itself for every other code.
bool CompassPoint(int compass, int32_t code, const std::string& rest, const RosterUnit* receiver,
                  FixedVec2& point) {
    // Other codes take the bare unit vector and ignore `rest` and the receiver, which may be null
    // here; "north" gives (-1, 0).
    if (code != CmdMoveTo) {
        point = CompassVectors[compass];
        return true;
    }
    const int32_t yards = DecimalToInt(rest.c_str());
    if (yards < 1 || !receiver)
        return false;
    // Measured from where the receiver is headed, not from where it stands: "east:50" adds 50
    // yards to the destination's y.
    point =
        receiver->Destination().position + FixedVec2::Scaled(CompassVectors[compass], Yards(yards));
    return true;
}

// A place beside the reference pose `p` whose formation extent is `e`, for a
// receiver whose formation extent is `f`.
bool RelationPoint(const std::string& word, const FixedPose& p, const FormationExtent& e,
                   const FormationExtent& f, FixedVec2& point) {
    if (word == "leftflank") {
        // The two facing half-widths add up without a gap: a reference reaching 30 yards left and
        // a receiver reaching 20 right put the point 50 yards to the left.
        point = FixedPose::PointLeft(p, FloatSum(e.left, f.right));
        return true;
    }
    if (word == "rightflank") {
        point = FixedPose::PointRight(p, FloatSum(e.right, f.left));
        return true;
    }
    // The front and rear forms use only the receiver's extent `f`. With f.rear 10 and f.right 20
    // yards, "frontleft" lies 13 yards ahead of the pose and 23 to its left.
    const FixedPos gap = Yards(kUnitGapYards);
    FixedPose base = p;
    std::string side;
    if (word.starts_with("front")) {
        base.position = FixedPose::PointAhead(p, FloatSum(gap, f.rear));
        side = word.substr(5);
    } else if (word.starts_with("rear")) {
        base.position = FixedPose::PointBehind(p, FloatSum(gap, f.front));
        side = word.substr(4);
    } else {
        return false;
    }
    // `base` keeps the facing of `p`, so left and right are the reference unit's own. A bare
    // "front" or "rear" leaves `side` empty and is refused.
    if (side == "center")
        point = base.position;
    else if (side == "left")
        point = FixedPose::PointLeft(base, FloatSum(gap, f.right));
    else if (side == "right")
        point = FixedPose::PointRight(base, FloatSum(gap, f.left));
    else
        return false;
    return true;
}

// The unit that a word ending in "of" refers to: a roster id or a unit name.
const RosterUnit* ReferenceByText(const UnitRoster& roster, const std::string& rest) {
    const std::string name = UpperText(rest);
    if (name.empty())
        return nullptr;
    // A leading digit makes the whole text a roster id, so a unit whose name starts with a digit
    // cannot be reached by name.
    if (name[0] >= '0' && name[0] <= '9')
        return roster.UnitAt(DecimalToInt(name.c_str()));
    return FindUnitByName(roster, name);
}

// "x-y" in whole world units.
FixedVec2 MapCoordinates(std::string rest) {
    // Reading x also takes it off `rest`, which leaves y: "100-250" gives (100, 250). `rest` is
    // passed by value so that the caller's text stays whole.
    int32_t x = 0;
    CsvGetFieldInt(rest, '-', x, 1);
    return FixedVec2::FromInts(x, DecimalToInt(rest.c_str()));
}

// The forms without a reference unit; `code` may change to addwaypoint.
bool PlainPoint(const std::string& word, const std::string& rest, const RosterUnit& receiver,
                GameCommand& command) {
    if (rest.empty())
        return false;
    CommandServices& services = ActiveCommandServices();
    FixedVec2 point;
    if (word == "maploc") {
        const int32_t n = DecimalToInt(rest.c_str());
        // Objectives count from 0, so with 3 on the map "maploc:2" is the last one accepted.
        if (n < 0 || n >= services.ObjectiveCount())
            return false;
        point = services.ObjectivePosition(n);
    } else if (word == "loc" || word == "addpath") {
        point = MapCoordinates(rest);
        if (word == "addpath")
            command.code = CmdAddWaypoint;
    } else if (word == "forward" || word == "backward") {
        const int32_t yards = DecimalToInt(rest.c_str());
        if (yards < 1)
            return false;
        const FixedPose own = receiver.OwnDestination();
        point = word == "forward" ? FixedPose::PointAhead(own, Yards(yards))
                                  : FixedPose::PointBehind(own, Yards(yards));
    } else {
        return false;
    }
    command.point = point;
    return true;
}

// The forms of moveto that need an issuer and a receiver.
bool UnitRelativePoint(const UnitRoster& roster, std::string word, const std::string& rest,
                       const RosterUnit& issuer, const RosterUnit& receiver, GameCommand& command) {
    const RosterUnit* reference = nullptr;
    if (word.starts_with("my")) {
        reference = &issuer;
        word.erase(0, 2);
    } else if (word.size() >= 2 && word.find("of") == word.size() - 2) {
        // "leftflankof:12" looks up unit 12 and leaves "leftflank" for RelationPoint. find returns
        // the first "of", so a word that also holds one earlier goes to PlainPoint instead.
        reference = ReferenceByText(roster, rest);
        if (!reference)
            return false;
        word.resize(word.size() - 2);
    } else {
        return PlainPoint(word, rest, receiver, command);
    }
    const FixedPose pose = reference->OwnDestination();
    FixedVec2 point;
    if (!RelationPoint(word, pose, reference->FormationPosition(), receiver.FormationPosition(),
                       point))
        return false;
    // The code changes only after the place is resolved; point2 then carries the reference unit's
    // facing along with the point.
    command.code = CmdMoveDir;
    command.point = point;
    command.point2 = pose.facing;
    return true;
}

} // namespace

const char* const CompassNames[CompassCount] = {"north", "northeast", "east", "southeast",
                                                "south", "southwest", "west", "northwest"};

// Entry i belongs to CompassNames[i], because one index picks from both tables; reorder them
// together. "northeast:10" moves about 7.07 yards along -x and 7.07 along +y.
const FixedVec2 CompassVectors[CompassCount] = {
    {-kOne, kZero}, {-kDiagonal, kDiagonal}, {kZero, kOne},  {kDiagonal, kDiagonal},
    {kOne, kZero},  {kDiagonal, -kDiagonal}, {kZero, -kOne}, {-kDiagonal, -kDiagonal},
};

bool ParseLocationPhrase(int32_t issuerId, int32_t code, const std::string& phrase,
                         GameCommand& command, int32_t receiverId) {
    const UnitRoster* roster = ActiveCommandServices().Roster();
    const RosterUnit* issuer = roster ? roster->UnitAt(issuerId) : nullptr;
    const RosterUnit* receiver = roster ? roster->UnitAt(receiverId) : nullptr;
    // These fields are written before the phrase is read, so they stay changed when the result is
    // false; callers must not take an untouched command for granted.
    command.unitId = receiverId;
    command.code = code;
    if (code == CmdMoveTo)
        command.flags |= CommandFlagDirection;
    else
        command.flags &= ~CommandFlagDirection;

    std::string rest = phrase;
    std::string word;
    CsvGetField(rest, ':', word, 1);
    const int compass = CompassIndex(word);
    if (compass >= 0) {
        FixedVec2 point;
        if (!CompassPoint(compass, code, rest, receiver, point))
            return false;
        command.point = point;
        return true;
    }
    // A non-null issuer also proves that the roster exists, which makes the dereference below
    // valid.
    if (code != CmdMoveTo || !issuer || !receiver)
        return false;
    return UnitRelativePoint(*roster, word, rest, *issuer, *receiver, command);
}

bool FixedBoxContains(const FixedPos (&box)[4], FixedVec2 point) {
    return point.x >= box[0] && point.y >= box[1] && point.x <= box[2] && point.y <= box[3];
}
