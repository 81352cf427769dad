/*
 * Supplies the steps shared by the code that writes battle tables: saving a finished text, holding
 * the number locale, preparing fields and walking the roster. Callers create the locale object
 * before formatting, build the whole text in memory and save it last. The walk keeps its position
 * and the ids it has reached, so one object serves one pass.
 */
#include "game/battle/BattleOutput.h"

#include "game/app/shared/GameApp.h"
#include "game/foundation/files/CWReplacingFile.h"
#include "game/units/CUnit.h"
#include "game/units/FormationTable.h"
#include "game/units/UnitList.h"

#include <algorithm>

bool WriteOutputText(const std::string& path, const std::string& text) {
    CWReplacingFile file;
    // A failed open is logged by the file as "Error opening file".
    if (!file.Open(path, "wt"))
        return false;
    // A failed write makes the close drop the temporary file and log it.
    file.Write(text.data(), static_cast<uint32_t>(text.size()));
    return file.Close() == 0;
}

CNumberLocale::CNumberLocale()
    : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))),
      previous_(c_ ? uselocale(c_) : static_cast<locale_t>(nullptr)) {}

CNumberLocale::~CNumberLocale() {
    if (!c_)
        return;
    // The old locale goes back first, because a locale still in use must not be freed.
    uselocale(previous_);
    freelocale(c_);
}

std::string WithoutCommas(std::string text) {
    std::replace(text.begin(), text.end(), ',', ' ');
    return text;
}

std::string FormationNameOf(const CUnit& unit) {
    std::string name;
    App.drills->NameById(unit.m_formation ? unit.m_formation->id : -1, name);
    return name;
}

std::string KeyFields(const CUnit& unit) {
    std::string text;
    OobKey::PrependTo(text, unit.m_key);
    return text;
}

int32_t RoundsPerMan(int32_t ammo, int32_t men) {
    // Whole division: 90 rounds for 40 men give 2, and for 0 men 90.
    return ammo / std::max(men, 1);
}

CUnit* ReplacementWalk::Next(CUnit*& last) {
    while (index_ < list_.roster.size()) {
        CUnit* unit = list_.roster[index_++];
        if (!unit || reached_.contains(unit->m_id))
            continue;
        last = unit;
        // With A replaced by B and B by C, this returns A with last at C and later skips B and C.
        // The reached test also ends a loop of ids.
        while (last->m_offshootId > 0 && !reached_.contains(last->m_offshootId)) {
            CUnit* next = list_.GetUnit(last->m_offshootId);
            if (!next)
                break;
            reached_.insert(last->m_offshootId);
            last = next;
        }
        return unit;
    }
    last = nullptr;
    return nullptr;
}
