#include "game/units/UnitClone.h"

#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/text/FormatString.h"
#include "game/scenario/save/SaveFields.h"
#include "game/units/CUnit.h"
#include "game/units/UnitCreation.h"
#include "game/units/UnitList.h"
#include "game/units/UnitTypes.h"

#include <memory>
#include <string>

namespace {

// "_" and the five digits of the largest suffix the search can reach.
constexpr size_t kSuffixRoom = 6;
constexpr size_t kNameMax = SaveFields::kNameSize - 1;

void StoreSource(SaveArchive& archive, CUnit& source) {
    archive.Key(source.m_key);
    std::string className = source.m_classType ? source.m_classType->name : std::string();
    SaveFields::Name(archive, className);
    source.Serialize(archive);
    source.SerializeLinks(archive, 0);
}

// The copy read back as unit `id`; null when its class cannot be made or a
// read failed.
std::unique_ptr<CUnit> LoadCopy(SaveArchive& archive, int16_t id, bool registerName) {
    OobKey key;
    archive.Key(key);
    std::string className;
    SaveFields::Name(archive, className);
    std::unique_ptr<CUnit> copy = CreateUnit(className, key, false);
    if (!copy)
        return nullptr;
    copy->m_key = key;
    copy->Serialize(archive);
    copy->m_id = id;
    copy->SerializeLinks(archive, registerName ? 1 : 0);
    if (archive.Failed())
        return nullptr;
    return copy;
}

// The first "BASE_n" no unit answers to; the base is cut so that every
// candidate fits a stored name, and the search ends after as many names as
// could all be taken.
std::string FreeName(const std::string& identifier) {
    std::string base = identifier.substr(0, kNameMax - kSuffixRoom);
    StrToUpper(base);
    const size_t tries = TheUnitList.roster.size() + 1;
    std::string candidate;
    for (size_t n = 1; n <= tries; ++n) {
        candidate = base + "_" + std::to_string(n);
        if (!TheUnitList.FindUnitByName(candidate))
            return candidate;
    }
    Log("No free name for a copy of %s; %s taken again", identifier.c_str(), candidate.c_str());
    return candidate;
}

void GiveName(CUnit& copy, const char* givenName) {
    std::string name =
        givenName ? std::string(givenName).substr(0, kNameMax) : FreeName(copy.m_idName);
    StrToUpper(name);
    copy.m_idName = name;
    TheUnitList.NameUnit(name, copy.m_id);
}

} // namespace

CUnit* CloneUnit(CUnit& source, bool uniqueName, const char* givenName) {
    SaveArchive& archive = TheSaveArchive();
    if (archive.IsOpen()) {
        Log("Unit %s not copied: a file is open in the save archive", source.Name());
        return nullptr;
    }
    const size_t id = TheUnitList.roster.size();
    if (id >= kMaxUnits) {
        Log("Unit %s not copied: the roster is full", source.Name());
        return nullptr;
    }
    CWMemFile file;
    archive.Begin(true, file, SaveArchive::kVersion);
    StoreSource(archive, source);
    file.Rewind();
    archive.Begin(false, file, SaveArchive::kVersion);
    std::unique_ptr<CUnit> copy = LoadCopy(archive, static_cast<int16_t>(id), !uniqueName);
    archive.End();
    if (!copy) {
        Log("Unit %s not copied: its record did not read back", source.Name());
        return nullptr;
    }
    CUnit& made = *copy;
    TheUnitList.AddUnit(std::move(copy));
    if (uniqueName)
        GiveName(made, givenName);
    return &made;
}
