// The unit rules of unitmodel.csv, unittype.csv and unitglobal.csv: sprite
// sets, unit types with their AI decision functions, and unit classes, kept
// by the registry that loads them and binds the AI modules.
#pragma once

#include "game/foundation/fixed/FixedPos.h"
#include "platform/win32/WinTypes.h"
#include "plugins/include/vux_ai.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CWFile;
struct GfxSprite;
struct SfxEntry;
class UnitTypeRegistry;

inline constexpr int kUnitTypeParams = 14;
// Parameter 4 is read in seconds and kept in ticks.
inline constexpr int kTypeParamTime = 4;

struct UnitType {
    // 1 infantry, 2 cavalry, 3 artillery, 4 ammunition wagon, 5 courier.
    int32_t arm = 0;
    std::array<int32_t, kUnitTypeParams> params{};
    std::string name;
    VuxAiFunc aiFunc = nullptr;
};

struct UnitModel {
    std::string name;
    // The row from column 2 on until the model is parsed.
    std::string pendingText;
    std::array<GfxSprite*, 11> sprites{};
    std::array<UnitModel*, 2> subModels{};

    // Resolves the sprites and sub-models from `row` (the row without its
    // first two columns); sub-models with pending text are parsed in turn.
    static void Parse(UnitTypeRegistry& registry, UnitModel& model, std::string row);
};

struct UnitClassType {
    std::string name;
    std::string altClassName;
    std::string altClassName2;
    UnitType* type = nullptr;
    // Formation ids, -1 for an empty column; at least ten.
    std::vector<int32_t> formations;
    // How many of the first four sprite sets were found.
    int32_t spriteSetCount = 0;
    std::array<std::string, 4> texts;
    // World units per second.
    std::array<FixedPos, 3> speeds{};
    std::array<SfxEntry*, 9> sounds{};
    // The row from column 3 on until the class is completed.
    std::string pendingRow;
    UnitModel* flagBearerModel = nullptr;
    std::array<UnitModel*, 6> spriteSets{};

    // Completes the class from its pending row, with its sprite sets.
    static void ParseRow(UnitTypeRegistry& registry, UnitClassType& type);
    // The same without looking up sprite sets or the flag bearer.
    static void ParseRowWithoutSprites(UnitClassType& type);
    // The arm of the class's unit type (1-5); 0 without a type.
    int32_t ArmCode() const;
};

class UnitTypeRegistry {
public:
    // Loads the three tables and binds the AI modules.
    UnitTypeRegistry();
    ~UnitTypeRegistry();
    UnitTypeRegistry(const UnitTypeRegistry&) = delete;
    UnitTypeRegistry& operator=(const UnitTypeRegistry&) = delete;

    void Load();
    // Frees every class, type and model; loaded modules stay loaded.
    void Clear();
    // By name in any case; "Can't find unit class type %s" and null when
    // unknown. `loadSprites` completes the class and parses its sprite sets,
    // `loadRelated` also finds its two related classes with sprites.
    UnitClassType* FindClass(const std::string& name, bool loadSprites, bool loadRelated);
    UnitType* FindType(const std::string& name) const;
    UnitModel* FindModel(const std::string& name) const;

    // One copy of each file, its first line a header.
    void ReadModelCopy(CWFile& file);
    void ReadTypeCopy(CWFile& file, VuxAiCallbackTable& table);
    void ReadClassCopy(CWFile& file);

    std::map<std::string, std::unique_ptr<UnitClassType>> classes;
    std::map<std::string, std::unique_ptr<UnitType>> types;
    std::map<std::string, std::unique_ptr<UnitModel>> models;
    // Module file name (upper case) -> handle; null when loading failed.
    std::map<std::string, HMODULE> modules;

private:
    void BindModule(UnitType& type, const std::string& moduleName, const std::string& function,
                    VuxAiCallbackTable& table);
    // Replaces the slot's model by its alternates while they name other rows,
    // then parses the model reached.
    void LoadSpriteSet(UnitModel*& slot, int maxAlternates);
};
