// The command tree over master-form rows, and the filters that keep command
// rows. The branch of a row comes from its class's unit type; a class that the
// unit rules lack counts as an officer.
#include "engine/core/QVEngine.h"
#include "game/foundation/log/GameLog.h"
#include "game/scenario/OobRows.h"
#include "game/units/OrderOfBattle.h"
#include "game/units/UnitTypes.h"

namespace {

// Fields of the master form.
constexpr int kTreeIdField = 7;
constexpr int kClassField = 10;
constexpr int kMenField = 21;
constexpr int kTreeFormationFieldCount = 19;

constexpr int kCompanyLevel = 5;
constexpr int32_t kInfantry = 1;
constexpr int32_t kCavalry = 2;
constexpr int32_t kArtillery = 3;
constexpr int32_t kWagon = 4;
constexpr int32_t kCourier = 5;

int32_t BranchOf(UnitTypeRegistry& registry, const std::string& row) {
    const UnitClassType* unitClass = registry.FindClass(RowField(row, kClassField), false, false);
    return unitClass ? unitClass->ArmCode() : 0;
}

// The army level is not looked at; 1,2,1,3,0,0 is a brigade key.
bool IsBrigadeKey(const OobKey& key) {
    return key.levels[1] != 0 && key.levels[2] != 0 && key.levels[3] != 0 && key.levels[4] == 0;
}

bool IsCompanyKey(const OobKey& key) {
    return key.levels[kCompanyLevel] != 0;
}

// Each command above a company shows the strongest branch among its
// companies: infantry before cavalry before artillery.
void RaiseKinds(const OobEntry& company) {
    // A brigade showing artillery (3) turns to infantry (1) with its first infantry company, and a
    // later cavalry company leaves it at 1. Companies of other kinds change nothing.
    const int32_t kind = company.kind;
    for (OobEntry* up = company.parent; up != nullptr; up = up->parent) {
        if (kind == kInfantry || (kind == kCavalry && up->kind != kInfantry) ||
            (kind == kArtillery && up->kind != kInfantry && up->kind != kCavalry))
            up->kind = kind;
    }
}

// The nearest of the entry and its commanders that commands the key.
OobEntry* FindCommander(OobEntry* from, const OobKey& key) {
    // Climbs the parent links; a depth of 0 means that from does not command the key. The result
    // is null when even the top entry does not.
    while (from != nullptr && OobKey::SubordinateDepth(key, from->key) == 0)
        from = from->parent;
    return from;
}

bool IsArmyNumber(int32_t army) {
    return army == 1 || army == 2;
}

} // namespace

// root_, armies_ and the links between entries are plain pointers to nodes that entries_ owns, so
// they are dropped together.
void OrderOfBattle::ClearTree() {
    root_ = nullptr;
    armies_ = {};
    for (auto& rowsOfArmy : couriers_)
        rowsOfArmy.clear();
    entries_.clear();
}

// Makes one pass over the rows and hangs entries below the nearest commander found from the entry
// placed last, so a commander's row must come ahead of its subordinates' rows. Returns the row
// index of the root, with its key in keyOut, or -1 with a default key when there are no rows or no
// army 1 commander to fall back on.
int32_t OrderOfBattle::BuildArmyTree(OobKey& keyOut, const std::string& officerId,
                                     bool setFormation) {
    ClearTree();
    keyOut = OobKey{};
    const int32_t count = static_cast<int32_t>(rows.size());
    if (count == 0)
        return -1;
    UnitTypeRegistry registry;
    const bool drawRoot = officerId.empty();
    // A draw of 5 makes the first placed entry at row index 5 or later the root.
    const int32_t drawn = drawRoot && count >= 2 ? QV.math.GetRand() % count : 0;
    const std::string officer = UpperAscii(officerId);
    OobKey previous;
    bool hasPrevious = false;
    OobEntry* last = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<OobEntry>(i, RowKey(rows[i]));
        const OobKey& key = entry->key;
        // This comes before the check for a repeated key, so that repeated brigade rows get the
        // formation as well.
        if (IsBrigadeKey(key) && setFormation)
            SetRowFormation(kTreeFormationFieldCount, rows[i]);
        if (hasPrevious && OobKey::Equals(key, previous))
            continue;
        previous = key;
        hasPrevious = true;
        const std::string& row = rows[i];
        entry->men = RowFieldInt(row, kMenField);
        entry->kind = BranchOf(registry, row);
        // A commander marked as infantry would stay so in RaiseKinds even if its companies were
        // cavalry.
        if (entry->kind == kInfantry && !IsCompanyKey(key))
            entry->kind = 0;
        const int32_t army = key.levels[0];
        if (entry->kind == kCourier) {
            if (IsArmyNumber(army))
                couriers_[army - 1].push_back(i);
            else
                Log("Order of battle row %d: a courier of army %d is left out", i + 1, army);
            continue;
        }
        if (last == nullptr || (army != 0 && army != last->key.levels[0])) {
            if (!IsArmyNumber(army)) {
                Log("Order of battle row %d: army %d has no place in the tree", i + 1, army);
                continue;
            }
            armies_[army - 1] = entry.get();
        } else {
            OobEntry* commander = FindCommander(last, key);
            if (commander == nullptr) {
                Log("Order of battle row %d: no commander for its key", i + 1);
                continue;
            }
            // Such a wagon is kept as a row index and does not become last, so the next row's
            // search starts from the same entry.
            if (entry->kind == kWagon) {
                commander->attachedRows.push_back(i);
                continue;
            }
            entry->parent = commander;
            commander->children.push_back(entry.get());
        }
        last = entry.get();
        if (root_ == nullptr &&
            (drawRoot ? i >= drawn : UpperAscii(RowField(row, kTreeIdField)) == officer))
            root_ = last;
        if (IsCompanyKey(key))
            RaiseKinds(*last);
        // An entry keeps its address when its unique_ptr moves, so last, root_ and the links stay
        // valid.
        entries_.push_back(std::move(entry));
    }
    // A root without subordinates, such as a drawn company, gives way to the commander of army 1.
    if (root_ == nullptr || root_->children.empty())
        root_ = armies_[0];
    if (root_ == nullptr) {
        Log("Order of battle has no commander of army 1");
        return -1;
    }
    keyOut = root_->key;
    return root_->rowIndex;
}

// Keeps the rows above company level of one army, or of any army when it is 0, without couriers
// and wagons.
void OrderOfBattle::KeepSideLeaders(int32_t army) {
    UnitTypeRegistry registry;
    const std::vector<std::string> all = std::move(rows);
    // The lookup maps ids to row indexes, which the filter shifts.
    ids_.clear();
    rows.clear();
    OobKey previous;
    bool hasPrevious = false;
    for (const std::string& row : all) {
        const OobKey key = RowKey(row);
        if (army != 0 && key.levels[0] != army)
            continue;
        const int32_t kind = BranchOf(registry, row);
        if (kind == kCourier || kind == kWagon)
            continue;
        if (!IsCompanyKey(key)) {
            // Of neighbouring rows with one key the last wins, while BuildArmyTree takes the
            // first. Dropped couriers and wagons leave previous alone, so they do not part such a
            // pair.
            if (hasPrevious && OobKey::Equals(key, previous) && !rows.empty())
                rows.back() = row;
            else
                rows.push_back(row);
        }
        previous = key;
        hasPrevious = true;
    }
}

// armyIndex counts from 0, the key's army from 1. Rows are added behind what out already holds,
// and company rows are kept even when their keys repeat.
void OrderOfBattle::CollectArmyRows(std::vector<std::string>& out, int32_t armyIndex) const {
    OobKey previous;
    bool hasPrevious = false;
    for (const std::string& row : rows) {
        const OobKey key = RowKey(row);
        if (key.levels[0] != armyIndex + 1)
            continue;
        if (!IsCompanyKey(key) && hasPrevious && OobKey::Equals(key, previous) && !out.empty())
            out.back() = row;
        else
            out.push_back(row);
        previous = key;
        hasPrevious = true;
    }
}
