/*
 * Turns the locations of a battle into what the player reads and sees: script variables, list
 * rows, tooltips, icons and hold times. Callers pass the whole set, and where a single held
 * location is wanted, HeldBy takes the first match in set order for both hold status lines. Time
 * left comes from TimeLeft, which can alter the location, so the functions that show it take a set
 * or location that is not const. ObjectiveTipAt combines ObjectiveTip and ObjectiveIconFrame while
 * it walks the open locations.
 */
#include "game/battle/MapLocationViews.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/LocalizeText.h"
#include "game/app/shared/MpSession.h"
#include "game/app/shared/VariableStore.h"
#include "game/battle/MapWidgetRect.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"
#include "game/foundation/text/GameTime.h"
#include "game/foundation/text/PrintfCheck.h"
#include "game/units/CUnit.h"
#include "game/units/UnitList.h"

#include <algorithm>

namespace {

// Each base starts a run of three: 45 to 47 take the names and 48 to 50 the done values. The runs
// touch, so a fourth location would write its name over the first done value.
constexpr int kObjectiveTextVar = 45;
constexpr int kObjectiveDoneVar = 48;
// The tip's arguments: name, owner, kind, men, radius, minutes, points and
// the three bonuses.
constexpr const char* kTipKinds = "sssdddfddd";

std::string Label(const char* key) {
    std::string label = key;
    // Upper-casing comes before translation so that it changes the key and not the translated
    // words.
    StrToUpper(label);
    TranslateTags(label, true);
    TranslateTags(label, true);
    return label;
}

std::string Localized(const char* key) {
    return GetLocalizedText(key);
}

const char* OwnerKey(int32_t army) {
    switch (army) {
    case 0:
        return "IDS_PLYR";
    case 1:
        return "IDS_SIDE1";
    case 2:
        return "IDS_SIDE2";
    default:
        return "IDS_ALL";
    }
}

const char* KindKey(int32_t kind) {
    static const char* const keys[] = {"IDS_MAJOR", "IDS_MINOR", "IDS_HOLD", "IDS_WAYPOINT"};
    // A kind outside 0 to 3 reads as a way point, which keeps the index inside the table.
    return kind >= 0 && kind < 4 ? keys[kind] : "IDS_WAYPOINT";
}

bool IsHeld(const MapLocation& location) {
    return location.holderArmy != 0 && location.holderCommander != 0;
}

// Whether the current unit may see the location in its list.
bool Listed(const MapLocation& location) {
    const CUnit* current = TheUnitList.CurrentUnit();
    if (location.army == kLocationEverybody)
        return true;
    // Outside multiplayer a location of army 0 is listed only while the current unit is the
    // selected one. In multiplayer the test below decides instead, and it needs a current unit
    // whose top level equals the army.
    if (location.army == 0 && !MpSession)
        return current == TheUnitList.GetSelectedUnit();
    return current && current->m_key.levels[0] == location.army;
}

void SetVar(const char* name, const std::string& text) {
    App.variables->SetLocal(name, text);
}

std::string Number(int32_t n) {
    std::string text;
    return FormatString(text, "%d", n);
}

std::string DoneText(MapLocation& location) {
    // Completion is tested first, so a completed location never shows a countdown, even while it
    // is still held.
    if (location.completed)
        return "Completed";
    if (location.active && IsHeld(location))
        return FormatHoldTime(location.TimeLeft()) + " left till completion";
    return "Active";
}

// The first open location the unit holds.
MapLocation* HeldBy(MapLocationSet& set, int32_t unitId) {
    for (const auto& location : set.locations) {
        if (location->IsOpen() && location->holderArmy != 0 && location->holderCommander == unitId)
            return location.get();
    }
    return nullptr;
}

} // namespace

std::string FormatHoldTime(int32_t ticks) {
    std::string text;
    // Each remainder is taken before the next smaller unit is divided out: one hour, two minutes
    // and three seconds of ticks give 01:02:03. Hours do not wrap at 24, and ticks short of a full
    // second are dropped.
    return FormatString(text, "%02d:%02d:%02d", ticks / kTicksPerHour,
                        ticks % kTicksPerHour / kTicksPerMinute,
                        ticks % kTicksPerMinute / kTicksPerSecond);
}

void UpdateObjectiveVars(MapLocationSet& set) {
    for (int j = 0; j < 3; ++j) {
        const MapLocation* location = set.At(j);
        // A missing or inactive location still writes its slot, with an empty name and a done
        // value of 0, so nothing stays behind from an earlier objective.
        const bool shown = location && location->active;
        App.variables->SetTextByIndex(kObjectiveTextVar + j, shown ? location->name : "");
        App.variables->SetNumberByIndex(kObjectiveDoneVar + j, shown && location->completed);
    }
}

bool SetObjectiveVars(int32_t index, MapLocationSet& set, int32_t& priority) {
    MapLocation* location = set.At(index);
    // On this path neither the priority nor any variable has been touched, so the caller must not
    // read them as belonging to this index.
    if (!location)
        return false;
    priority = location->minor;
    std::string points;
    SetVar("$vpdone", DoneText(*location));
    SetVar("$vpname", location->name);
    SetVar("$vpnummen", Number(location->menNeeded));
    SetVar("$vpradyards", Number(location->radius));
    // Whole minutes only: 119 seconds left shows as 1.
    SetVar("$vpholdmin", Number(location->TimeLeft() / kTicksPerMinute));
    SetVar("$vppoints", FormatString(points, "%3.0f", location->points));
    SetVar("$vpbonmor", Number(location->moraleBonus));
    SetVar("$vpbonfat", Number(location->fatigueBonus));
    SetVar("$vpbonammo", Number(location->ammoBonus));
    return true;
}

void FillObjectiveList(const MapLocationSet& set, std::vector<std::string>& list) {
    const std::string major = Label("#{IDS_MAJOR}");
    const std::string minor = Label("#{IDS_MINOR}");
    std::string item;
    for (const auto& location : set.locations) {
        // Completed locations stay in the list after they stop being active. Items are appended,
        // so a caller that wants a fresh list must empty it first.
        if ((!location->active && !location->completed) || !Listed(*location))
            continue;
        // Backslashes separate the columns, and the first column is the completion mark. A major
        // location named Mill with 50 points and 200 men gives X\Mill\50\major label\200 when
        // completed; otherwise the X is absent but its backslash stays, which keeps the columns
        // aligned.
        FormatString(item, location->completed ? "X\\%s\\%2.0f\\%s\\%d" : "\\%s\\%2.0f\\%s\\%d",
                     location->name.c_str(), location->points,
                     (location->minor == kLocationMajor ? major : minor).c_str(),
                     location->menNeeded);
        list.push_back(item);
    }
}

void FillLogMessageList(std::vector<std::string>& list, const MapLocationSet& set, bool received,
                        const std::function<void(std::vector<std::string>&)>& markup) {
    list = received ? set.receivedMessages : set.sentMessages;
    // Calling an empty std::function throws, so the markup step is optional only because of this
    // test. It edits the copy in the list, never the stored messages.
    if (markup)
        markup(list);
}

int32_t ObjectiveIconFrame(const MapLocation& location, int32_t framesPerRow) {
    const bool major = location.minor == kLocationMajor;
    if (location.holderArmy == 0)
        return major ? 7 : 9;
    // Each holding army has its own row of the sheet, and army 1 uses the first. With 16 frames
    // per row, a minor location held by army 2 gives 10 + 16 = 26.
    return (major ? 8 : 10) + (location.holderArmy - 1) * framesPerRow;
}

std::string ObjectiveTip(MapLocation& location) {
    const std::string format = Localized("IDS_OBJLINE");
    // The format is translated text, so its placeholders are checked against the argument kinds
    // before use. A mismatch passed on to the formatter would read arguments as the wrong type.
    // Whoever changes the arguments below must change kTipKinds to match, in the same order.
    if (!PrintfFormatMatches(format, kTipKinds)) {
        // Tips are rebuilt while the mouse rests on an icon, so the mismatch is logged once per
        // run of the program.
        static bool noted = false;
        if (!noted)
            Log("IDS_OBJLINE does not fit the objective values; the name is shown");
        noted = true;
        return location.name;
    }
    const std::string owner = Localized(OwnerKey(location.army));
    const std::string kind = Localized(KindKey(location.kind));
    std::string tip;
    return FormatString(tip, format.c_str(), location.name.c_str(), owner.c_str(), kind.c_str(),
                        location.menNeeded, location.radius, location.TimeLeft() / kTicksPerMinute,
                        static_cast<double>(location.points), location.moraleBonus,
                        location.fatigueBonus, location.ammoBonus);
}

void ObjectiveTipAt(GfxSprite* icons, std::string& tip, MapLocationSet& set, float depth,
                    const SpriteRect& area, SpriteRect& hovered, POINT mouse) {
    const FixedPos extent = FixedPos::FromInt(GetMapExtent());
    // Guards the division against a missing sheet or a frame of no width. Without a sheet the
    // rectangles below have no size, so no location can be hovered and no tip is set.
    const int32_t framesPerRow =
        icons && icons->frameWidth > 0 ? icons->textureWidth / icons->frameWidth : 0;
    for (const auto& location : set.locations) {
        const FixedVec2 at = location->pose.position;
        if (!location->IsOpen() || at.x.raw < 0 || at.y.raw < 0 || at.x > extent || at.y > extent)
            continue;
        SpriteRect rect;
        MapPosToWidgetRect(rect, area, at, icons);
        // Left and top edges count, right and bottom do not. Where icons overlap, the later
        // location replaces the tip, which matches the icon drawn on top.
        if (mouse.x >= rect.left && mouse.x < rect.right && mouse.y >= rect.top &&
            mouse.y < rect.bottom) {
            hovered = rect;
            tip = ObjectiveTip(*location);
        }
        if (icons)
            GfxSprite::DrawOverlay(icons, rect, ObjectiveIconFrame(*location, framesPerRow), depth);
    }
}

bool ObjectiveHoldStatus(std::string& text, MapLocationSet& set, int32_t unitId) {
    MapLocation* location = HeldBy(set, unitId);
    if (!location) {
        text.clear();
        return false;
    }
    FormatString(text, "%s - %s", location->name.c_str(),
                 FormatHoldTime(location->TimeLeft()).c_str());
    return true;
}

bool ObjectiveHoldStatusRange(std::string& text, MapLocationSet& set, int32_t unitId,
                              FixedVec2 position) {
    MapLocation* location = HeldBy(set, unitId);
    if (!location) {
        text.clear();
        return false;
    }
    const FixedPos yards =
        FixedDiv(FixedVec2::Distance(position, location->pose.position), UnitsPerYard);
    // The division drops the fraction, so 12.9 yards shows as 12. The clamp comes before the
    // narrowing cast, so a huge distance shows the largest int32_t and does not wrap.
    const int32_t whole =
        static_cast<int32_t>(std::clamp<int64_t>(yards.raw / FixedPos::One, INT32_MIN, INT32_MAX));
    FormatString(text, "%s - %s (%d/%d)", location->name.c_str(),
                 FormatHoldTime(location->TimeLeft()).c_str(), whole, location->radius);
    return true;
}
