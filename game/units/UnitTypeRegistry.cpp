/*
 * Builds the unit models, types and classes from their rule tables and hands them out by name.
 * Loading goes through models, types and classes in that order, because a class row looks its type
 * up at once; a type row also binds its AI function. Model and class rows are kept as text and
 * parsed later, when FindClass is asked for sprites. The maps own the records, and classes hold
 * plain pointers to types, so Clear empties the classes first.
 */
#include "game/app/shared/GameApp.h"
#include "game/app/shared/Options.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/tables/TextLines.h"
#include "game/foundation/text/FormatString.h"
#include "game/map/RuleTableFiles.h"
#include "game/units/AiCallbackTable.h"
#include "game/units/AiModules.h"
#include "game/units/UnitTypes.h"
#include "platform/win32/Module.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kTicksPerSecond = 360;

// Calls `row` for every row of the copy after its header line.
template <class F> void ForEachRow(CWFile& file, F row) {
    std::string line;
    ReadTextLine(line, file, false);
    while (ReadTableRow(file, line))
        row(line);
}

std::string Upper(std::string text) {
    return StrToUpper(text);
}

template <class Record>
Record& Replace(std::map<std::string, std::unique_ptr<Record>>& map, const std::string& key) {
    // A name met again gets a fresh record, so the row read last wins whole and no field of the
    // earlier one survives. Pointers to the old record die with it.
    auto& slot = map[key];
    slot = std::make_unique<Record>();
    slot->name = key;
    return *slot;
}

} // namespace

UnitTypeRegistry::UnitTypeRegistry() {
    Load();
}

UnitTypeRegistry::~UnitTypeRegistry() {
    Clear();
}

void UnitTypeRegistry::Load() {
    VuxAiCallbackTable table;
    BuildAiCallbackTable(table);
    ForEachRuleCopy("unitmodel.csv", [&](CWFile& file) { ReadModelCopy(file); });
    ForEachRuleCopy("unittype.csv", [&](CWFile& file) { ReadTypeCopy(file, table); });
    ForEachRuleCopy("unitglobal.csv", [&](CWFile& file) { ReadClassCopy(file); });
}

void UnitTypeRegistry::Clear() {
    classes.clear();
    types.clear();
    models.clear();
}

void UnitTypeRegistry::ReadModelCopy(CWFile& file) {
    ForEachRow(file, [&](std::string& line) {
        const std::string key = TakeTextField(line);
        Replace(models, key).pendingText = line;
    });
}

void UnitTypeRegistry::ReadTypeCopy(CWFile& file, VuxAiCallbackTable& table) {
    ForEachRow(file, [&](std::string& line) {
        UnitType& type = Replace(types, TakeKeyField(line));
        type.arm = TakeIntField(line);
        const std::string moduleName = Upper(TakeTextField(line));
        const std::string function = TakeTextField(line);
        for (int32_t& param : type.params)
            param = TakeIntField(line);
        // Widened to 64 bits before multiplying: 10 seconds give 3600 ticks, while 6,000,000 would
        // give 2,160,000,000 and is held at INT32_MAX.
        const int64_t ticks = int64_t{type.params[kTypeParamTime]} * kTicksPerSecond;
        type.params[kTypeParamTime] =
            static_cast<int32_t>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX));
        BindModule(type, moduleName, function, table);
    });
}

void UnitTypeRegistry::BindModule(UnitType& type, const std::string& moduleName,
                                  const std::string& function, VuxAiCallbackTable& table) {
    // A type that names neither module nor function has no AI, and nothing is logged.
    if (moduleName.empty() && function.empty())
        return;
    const char* typeName = type.name.c_str();
    const char* fileName = moduleName.c_str();
    // A module is loaded and initialised once, for the first type that names it. A failed load is
    // stored as null, so later types do not try again but still log their missing function.
    if (!moduleName.empty() && !modules.contains(moduleName)) {
        const std::string path = FindAiModule(moduleName);
        if (path.empty())
            Log("Could not find ai dll for %s, %s", typeName, fileName);
        HMODULE module = LoadAiModule(path);
        modules[moduleName] = module;
        if (!module)
            Log("Could not load ai dll for %s, %s", typeName, fileName);
        if (!module || !InitAiModule(module, table))
            Log("Could not find VuxInit for %s, %s", typeName, fileName);
    }
    const auto known = modules.find(moduleName);
    HMODULE module = known == modules.end() ? nullptr : known->second;
    if (module)
        type.aiFunc = reinterpret_cast<VuxAiFunc>(GetProcAddress(module, function.c_str()));
    if (!type.aiFunc)
        Log("Could not find VuxAIFunc %s for %s, %s", function.c_str(), typeName, fileName);
}

void UnitTypeRegistry::ReadClassCopy(CWFile& file) {
    ForEachRow(file, [&](std::string& line) {
        const std::string key = TakeKeyField(line);
        const std::string typeName = TakeKeyField(line);
        UnitType* type = FindType(typeName);
        if (!type) {
            Log("Unit type not found class:%s sprite:%s", key.c_str(), typeName.c_str());
            // A class with no type asks the application to quit, but the rest of the table is
            // still read, so one run logs the other bad rows too. A record of that name from an
            // earlier copy is removed rather than left in use.
            App.quitRequested = true;
            classes.erase(key);
            return;
        }
        UnitClassType& unitClass = Replace(classes, key);
        unitClass.type = type;
        unitClass.pendingRow = line;
    });
}

UnitType* UnitTypeRegistry::FindType(const std::string& name) const {
    const auto found = types.find(name);
    return found == types.end() ? nullptr : found->second.get();
}

UnitModel* UnitTypeRegistry::FindModel(const std::string& name) const {
    const auto found = models.find(name);
    return found == models.end() ? nullptr : found->second.get();
}

UnitClassType* UnitTypeRegistry::FindClass(const std::string& name, bool loadSprites,
                                           bool loadRelated) {
    const auto found = classes.find(Upper(name));
    if (found == classes.end()) {
        Log("Can't find unit class type %s", name.c_str());
        return nullptr;
    }
    UnitClassType& unitClass = *found->second;
    if (!loadSprites)
        return &unitClass;
    UnitClassType::ParseRow(*this, unitClass);
    for (UnitModel*& slot : unitClass.spriteSets)
        LoadSpriteSet(slot, INT_MAX);
    LoadSpriteSet(unitClass.flagBearerModel, 1);
    if (loadRelated) {
        // Related classes are loaded without their own relations, so two classes that name each
        // other cannot recurse without end.
        if (!unitClass.altClassName2.empty())
            FindClass(unitClass.altClassName2, true, false);
        if (!unitClass.altClassName.empty())
            FindClass(unitClass.altClassName, true, false);
    }
    return &unitClass;
}

// Follows the chain of alternates from the model in `slot` and leaves `slot` pointing at the model
// it ends on. Levels 0 and 2 of the option follow the chain, up to `maxAlternates` steps; other
// levels stay with the first model. The walk also ends at a model without pending text.
void UnitTypeRegistry::LoadSpriteSet(UnitModel*& slot, int maxAlternates) {
    const int32_t uniform = OptionValue("uniformlvl");
    const bool followAlternates = uniform == 0 || uniform == 2;
    std::vector<const UnitModel*> seen;
    for (int step = 0; slot && !slot->pendingText.empty(); ++step) {
        std::string rest = slot->pendingText;
        const std::string alternate = TakeTextField(rest);
        UnitModel* next = followAlternates && step < maxAlternates ? FindModel(alternate) : nullptr;
        // Guards against a ring: if A names B and B names A, the walk stops at B, which is then
        // parsed. A model that names itself is not in `seen` yet and is caught by the `next ==
        // slot` test.
        if (next && std::find(seen.begin(), seen.end(), next) != seen.end()) {
            Log("Unit model %s: alternate %s repeats an earlier model", slot->name.c_str(),
                alternate.c_str());
            next = nullptr;
        }
        if (!next || next == slot) {
            UnitModel::Parse(*this, *slot, rest);
            return;
        }
        seen.push_back(slot);
        slot = next;
    }
}
