// The unit's line of the battle recording, which the replay player reads
// back, and its one-line debug description.
#include "game/app/shared/GameApp.h"
#include "game/foundation/files/CWFile.h"
#include "game/foundation/system/GameGlobals.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/Arsenal.h"
#include "game/map/GfxSprite.h"
#include "game/map/UnitAttributeTable.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/StateTables.h"

#include <algorithm>

namespace {

// A name between double quotes: a quote inside becomes ' and a line break a
// space, so that the row stays one field and one line for its reader.
std::string Quotable(std::string text) {
    std::replace(text.begin(), text.end(), '"', '\'');
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
}

} // namespace

// Appends one row to text: time, key and id, then a 0 followed by the descriptive fields or a 1
// without them, then the values that change. The kUnitRecorded flag decides which, so formatting a
// row also changes the unit.
void CUnit::FormatLogRow(std::string& text) {
    std::string key;
    OobKey::PrependTo(key, m_key);
    std::string part;
    // The format has no comma between key and id, so the key text must bring its own separator.
    FormatString(part, "%d,%s%d,", CurrentGameTime, key.c_str(), m_id);
    text += part;
    if (m_unitFlags & kUnitRecorded) {
        text += "1,";
    } else {
        const char* weapon = App.arsenal->WeaponName(m_weapon);
        // A missing weapon or flag sprite leaves an empty field instead of dropping it, so the
        // later columns keep their places.
        FormatString(part, "0,%s,\"%s\",\"%s\",%d,%s,%s,%d,", ClassName(), Quotable(m_name).c_str(),
                     Quotable(m_name2).c_str(), m_menStart, weapon ? weapon : "",
                     m_flagSprite ? m_flagSprite->key.c_str() : "",
                     AttributeLevel(kAttrExperience));
        text += part;
    }
    const FixedVec2 facing = Facing();
    const FixedVec2 at = Location();
    // Positions are written without decimals, so a replay reads them rounded to the nearest whole
    // unit; the facing keeps four.
    FormatString(part, "%d,%3.4f,%3.4f,%3.0f,%3.0f,%u,%d,", m_ammo, FixedPos::ToFloat(facing.x),
                 FixedPos::ToFloat(facing.y), FixedPos::ToFloat(at.x), FixedPos::ToFloat(at.y),
                 unsigned{m_state}, m_menNow);
    text += part;
    FormatString(part, "%d,%d,%3.0f,%d,%d,", AttributeLevel(kAttrFatigue),
                 AttributeLevel(kAttrMorale), m_points, m_losses, m_kills);
    text += part;
    std::string formation;
    // An id of -1 stands for no formation. The name is the last field, so a line break follows it
    // and not a comma.
    App.drills->NameById(m_formation ? m_formation->id : -1, formation);
    text += formation + "\n";
    m_unitFlags |= kUnitRecorded;
}

void CUnit::WriteLogRow(CWFile& file) {
    // Leaving before the row is formatted matters: kUnitRecorded stays unset, and the first row
    // that reaches an open file still carries the descriptive fields.
    if (!file.IsOpen())
        return;
    std::string text;
    FormatLogRow(text);
    file.WriteText(text);
}

void CUnit::DebugLine(std::string& out) {
    const FixedVec2 at = Location();
    FixedPos figures;
    EffectiveFigures(figures);
    const int32_t support = StateTables::RangeBandValue(m_menNow, AttributeLevel(kAttrExperience));
    // The three SEL numbers are x, height and y, in that order. The number in brackets is the
    // level for M and the rounds per man for A.
    FormatString(out, "SEL(%.2f,%.2f,%.2f) M:%d(%d) UB:%d LB:%d MB:%d F:%d A:%d(%d) W:%.1f",
                 FixedPos::ToFloat(at.x), FixedPos::ToFloat(m_height), FixedPos::ToFloat(at.y),
                 AttributeValue(kAttrMorale), AttributeLevel(kAttrMorale), m_supportBonus,
                 m_leaderBonus, support, AttributeValue(kAttrFatigue), m_ammo, RoundsPerMan(),
                 FixedPos::ToFloat(figures));
}
