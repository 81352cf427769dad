/*
 * Cuts a full order of battle down to two sides of the chosen size and renumbers their keys.
 * CutAndRenumber finds the player's army, lets CutSides gather rows for each side, renumbers both
 * and puts them back in the store with army 1 first. PickSide follows one chain of command,
 * PickRandomUnits fills a side up to a number of men, and both read the store's entry tree while
 * copying its text rows. The tree's row indices refer to the uncut rows, so the store is replaced
 * only after both sides are complete. Key levels run from 0 for the army through corps, division,
 * brigade and regiment to 5 for the company.
 */
#include "game/scenario/SandboxOob.h"

#include "engine/core/QVEngine.h"
#include "game/app/shared/GameApp.h"
#include "game/app/shared/MapSettings.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/log/LoggedRand.h"
#include "game/scenario/OobRows.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kInfantry = 1;
constexpr int32_t kArtillery = 3;
// A depth that makes PickSide start at the army's own entry instead of the store's root entry. It
// matches no rank that would keep the army or corps row.
constexpr int32_t kWholeArmy = 6;
// PickRandomUnits stops picking once fewer men than this are left to place.
constexpr int32_t kMinimumBudget = 16;
constexpr int kSandboxIdField = 7;
// RenumberSideRows inserts one more field into each row, so an id is found one place later than in
// the store's original rows.
constexpr int kScenarioIdField = 8;

// Key bytes 1 to `last` all in use.
bool UsedThrough(const OobKey& key, int last) {
    for (int level = 1; level <= last; ++level)
        if (key.levels[level] == 0)
            return false;
    return true;
}

bool IsRegiment(const OobKey& key) {
    return UsedThrough(key, 4) && key.levels[5] == 0;
}

bool IsCompany(const OobKey& key) {
    return UsedThrough(key, 5);
}

// Artillery counts at the setup's flat figure, whatever its own entry says, in both the player's
// total and the enemy's budget.
int32_t MenOf(const SandboxSetup& setup, const OobEntry& entry) {
    return entry.kind == kArtillery ? setup.menPerArty : entry.men;
}

void AddRow(const SandboxSetup& setup, std::vector<std::string>& out, int32_t row) {
    out.push_back(setup.store.rows[static_cast<size_t>(row)]);
}

void AddWagons(const SandboxSetup& setup, std::vector<std::string>& out, const OobEntry& entry) {
    for (int32_t row : entry.attachedRows)
        AddRow(setup, out, row);
}

// The start entry preceded by its commanders, the army first, then a random
// descent from it; a regiment reached brings all its companies.
std::vector<const OobEntry*> PathList(const OobEntry* start) {
    std::vector<const OobEntry*> path;
    for (const OobEntry* up = start; up != nullptr; up = up->parent)
        path.insert(path.begin(), up);
    for (const OobEntry* at = start; !at->children.empty();) {
        // The index is drawn at a regiment too, where it is not used. Moving the draw below the
        // test would change the random numbers that follow.
        const int32_t k = DrawIndex(at->children.size());
        if (IsRegiment(at->key)) {
            path.insert(path.end(), at->children.begin(), at->children.end());
            break;
        }
        at = at->children[static_cast<size_t>(k)];
        path.push_back(at);
    }
    return path;
}

// A corps of two or more divisions gives this division and a second one
// drawn among them; with one, this division alone.
void AddTwoDivisions(const SandboxSetup& setup, std::vector<std::string>& out,
                     const OobEntry& corps, const OobEntry& division, int32_t& men) {
    AddSubtreeRows(setup, out, division, men);
    const auto& divisions = corps.children;
    const int32_t count = static_cast<int32_t>(divisions.size());
    if (count < 2)
        return;
    // Redraws until the second division differs from the first. The loop can end only because
    // there are at least two, and the test compares addresses, so the division must be an entry of
    // this corps.
    int32_t k = RandRange(0, count - 1);
    while (divisions[static_cast<size_t>(k)] == &division)
        k = QV.math.GetRand() % count;
    const OobEntry& second = *divisions[static_cast<size_t>(k)];
    AddRow(setup, out, second.rowIndex);
    AddSubtreeRows(setup, out, second, men);
}

// Candidates of a command: all children of a regiment or company, otherwise
// the infantry first while the others wait.
void SplitCandidates(const OobEntry& entry, std::vector<const OobEntry*>& candidates,
                     std::vector<const OobEntry*>& waiting) {
    if (UsedThrough(entry.key, 4)) {
        candidates.assign(entry.children.begin(), entry.children.end());
        return;
    }
    for (const OobEntry* child : entry.children)
        (child->kind == kInfantry ? candidates : waiting).push_back(child);
    // A command without infantry offers its other units at once; otherwise there would be nothing
    // to pick from.
    if (candidates.empty())
        candidates.swap(waiting);
}

// The key of a later row of a side: a sibling or a command above the
// previous row continues its numbering, a deeper row starts at 1.
void RenumberAfter(OobKey& key, const OobKey& previous) {
    // After 1-2-3, another division becomes 1-2-4, a corps becomes 1-3 and a brigade becomes
    // 1-2-3-1. If ranks are skipped, the gap is filled with ones: a brigade straight after corps
    // 1-2 becomes 1-2-1-1.
    const int level = OobKey::Level(key);
    const int previousLevel = OobKey::Level(previous);
    if (OobKey::LevelsBelow(previous) <= OobKey::LevelsBelow(key)) {
        for (int j = 0; j < level; ++j)
            key.levels[j] = previous.levels[j];
        key.levels[level] = static_cast<uint8_t>(previous.levels[level] + 1);
        return;
    }
    for (int j = 0; j < level; ++j)
        key.levels[j] = j <= previousLevel ? previous.levels[j] : 1;
    key.levels[level] = 1;
}

// The first row of a side takes the army number on every level above its
// own and 1 at its own level (an army row keeps its number); the side's
// courier follows it one level below.
void RenumberFirst(OobKey& key, std::vector<std::string>& rows, const OrderOfBattle& store,
                   int32_t army) {
    const int level = OobKey::Level(key);
    // For the second army, a division in first place becomes 2-2-1.
    for (int j = 0; j < level; ++j)
        key.levels[j] = static_cast<uint8_t>(army + 1);
    if (level > 0)
        key.levels[level] = 1;
    const std::vector<int32_t>& couriers = store.CourierRows(army + 1);
    if (couriers.empty()) {
        if (!IsCampaignMap)
            Log("Sandbox OOB Error, Army:%d - No Couriers!", army + 1);
        return;
    }
    std::string courier = store.rows[static_cast<size_t>(couriers.front())];
    OobKey old;
    OobKey::Parse(courier, old);
    OobKey courierKey = key;
    // This key mainly sets the courier's rank. The row goes to the end of the side, where the loop
    // in RenumberSideRows reaches it and numbers it again. If the side starts with division 1-1-1
    // and ends with company 1-1-1-4-6, the courier becomes 1-1-1-5.
    if (level + 1 < OobKey::LevelCount)
        courierKey.levels[level + 1] = 1;
    OobKey::PrependTo(courier, courierKey);
    rows.push_back(std::move(courier));
}

// Both sides' rows for sizes 1 to 3, or the whole armies for size 4.
void CutSides(GameApp& app, const SandboxSetup& setup,
              std::array<std::vector<std::string>, 2>& sides, int32_t p, int32_t q) {
    if (setup.size == 4) {
        setup.store.CollectArmyRows(sides[static_cast<size_t>(p)], p);
        setup.store.CollectArmyRows(sides[static_cast<size_t>(q)], q);
        return;
    }
    // The level whose whole subtree is taken: a regiment for size 1, a brigade for size 2, a
    // division for size 3.
    const int32_t target = setup.size == 1 ? 4 : (setup.size == 2 ? 3 : 2);
    const int32_t depth = OobKey::Level(app.playerKey);
    int32_t men = PickSide(setup, sides[static_cast<size_t>(p)], p, target, depth);
    // With balance on, the men counted on the player's side become the enemy's budget. Otherwise
    // the enemy gets a random command of the same rank, whatever its strength.
    if (setup.balance == 1)
        PickRandomUnits(setup, sides[static_cast<size_t>(q)], q, men, nullptr);
    else
        PickSide(setup, sides[static_cast<size_t>(q)], q, target, kWholeArmy);
}

bool CutAndRenumber(GameApp& app, SandboxSetup& setup, bool campaignBattle) {
    const int32_t p = app.playerKey.levels[0] - 1;
    if (p != 0 && p != 1) {
        Log("Sandbox: the player's army %d is neither 1 nor 2", p + 1);
        return false;
    }
    const int32_t q = p == 0 ? 1 : 0;
    if (setup.officerRow < 0 || setup.officerRow >= static_cast<int32_t>(setup.store.rows.size())) {
        Log("Sandbox: the order of battle has no officer for the player");
        return false;
    }
    // Copied while the index still fits, as the store's rows are replaced below. RenumberSideRows
    // later finds the officer by this text.
    const std::string officerRow = setup.store.rows[static_cast<size_t>(setup.officerRow)];
    setup.playerOfficer = RowField(officerRow, kSandboxIdField);
    // An attack outside a campaign does not use the whole armies; size 4 is cut back to a division
    // on each side.
    if (!campaignBattle && setup.size == 4 && (app.sandBox == 1 || app.sandBox == 2))
        setup.size = 3;
    std::array<std::vector<std::string>, 2> sides;
    CutSides(app, setup, sides, p, q);
    if (sides[0].empty() || sides[1].empty()) {
        Log("Sandbox: the cut leaves army %d without units", sides[0].empty() ? 1 : 2);
        return false;
    }
    OobKey playerKey;
    bool officerFound = false;
    for (int32_t i = 0; i < 2; ++i)
        officerFound |=
            RenumberSideRows(sides[static_cast<size_t>(i)], officerRow, setup.store, i, playerKey);
    if (!officerFound) {
        Log("Sandbox: the player's officer %s is not in the cut", setup.playerOfficer.c_str());
        return false;
    }
    // The application's key changes only after all checks have passed, so a failed cut leaves it
    // as it was.
    OobKey::CopyLevels(app.playerKey, playerKey);
    // The first row of a side is its highest command. These ids must be read before the next lines
    // move the rows away.
    setup.playerCommander = RowField(sides[static_cast<size_t>(p)].front(), kScenarioIdField);
    setup.enemyCommander = RowField(sides[static_cast<size_t>(q)].front(), kScenarioIdField);
    setup.store.rows = std::move(sides[0]);
    setup.store.rows.insert(setup.store.rows.end(), sides[1].begin(), sides[1].end());
    return true;
}

} // namespace

// Counts of 0 and 1 give 0 without using a random number. An empty list also gives 0, so the
// caller must make sure there is an element to take.
int32_t DrawIndex(size_t count) {
    return count >= 2 ? QV.math.GetRand() % static_cast<int32_t>(count) : 0;
}

bool GenerateSandboxOob(GameApp& app, SandboxSetup& setup, bool campaignBattle) {
    app.generatingSandbox = true;
    const bool done = CutAndRenumber(app, setup, campaignBattle);
    // Failures inside the cut return here as well, so the flag does not stay set after one.
    app.generatingSandbox = false;
    return done;
}

// Walks the path from the army down and returns the men it counted. Army and corps rows are kept
// only if the depth reaches that high, so a side usually starts with its division. For target 3
// and depth 1, it adds the corps, division and brigade rows and then all that belongs to the
// brigade.
int32_t PickSide(const SandboxSetup& setup, std::vector<std::string>& out, int32_t army,
                 int32_t target, int32_t depth) {
    const OobEntry* start =
        depth == kWholeArmy ? setup.store.ArmyEntry(army + 1) : setup.store.RootEntry();
    int32_t men = 0;
    if (start == nullptr)
        return men;
    const OobEntry* lastCorps = nullptr;
    for (const OobEntry* entry : PathList(start)) {
        const OobKey& key = entry->key;
        if (key.levels[1] == 0) {
            if (depth == 0)
                AddRow(setup, out, entry->rowIndex);
            continue;
        }
        if (key.levels[2] == 0) {
            if (depth == 0 || depth == 1 || target == 1) {
                AddRow(setup, out, entry->rowIndex);
                lastCorps = entry;
            }
            continue;
        }
        AddRow(setup, out, entry->rowIndex);
        if (OobKey::Level(key) == target) {
            AddSubtreeRows(setup, out, *entry, men);
            // Stopping here matters for a regiment, whose companies follow in the path and would
            // be added a second time.
            break;
        }
        if (target == 1 && lastCorps != nullptr && OobKey::Level(key) == 2) {
            AddTwoDivisions(setup, out, *lastCorps, *entry, men);
            break;
        }
    }
    return men;
}

// Spends the budget on randomly drawn units, going down into commands and sharing one budget
// through the reference. A null entry means the top call for the army; a nested call first adds
// its command's row, so commanders stand before their units.
void PickRandomUnits(const SandboxSetup& setup, std::vector<std::string>& out, int32_t army,
                     int32_t& budget, const OobEntry* entry) {
    const bool top = entry == nullptr;
    if (top)
        entry = setup.store.ArmyEntry(army + 1);
    else
        AddRow(setup, out, entry->rowIndex);
    if (entry == nullptr)
        return;
    std::vector<const OobEntry*> candidates;
    std::vector<const OobEntry*> waiting;
    SplitCandidates(*entry, candidates, waiting);
    int32_t picks = 0;
    while (!candidates.empty() && budget >= kMinimumBudget) {
        const auto at = candidates.begin() + DrawIndex(candidates.size());
        const OobEntry* pick = *at;
        // The entry pointer is taken first, because erasing makes the iterator invalid.
        candidates.erase(at);
        ++picks;
        if (!pick->children.empty()) {
            PickRandomUnits(setup, out, army, budget, pick);
        } else {
            AddRow(setup, out, pick->rowIndex);
            // The last unit may overdraw the budget: with 20 left, a company of 60 leaves -40, and
            // the loops on all levels then stop.
            budget -= MenOf(setup, *pick);
        }
        // The other arms join after the first pick, so a command with infantry starts with
        // infantry and then draws from all that remain.
        candidates.insert(candidates.begin(), waiting.begin(), waiting.end());
        waiting.clear();
    }
    if (!top) {
        AddWagons(setup, out, *entry);
    } else if (picks > 1) {
        // The army commander is added only if more than one of the army's direct commands was
        // picked. With a single pick, that command heads the side and supplies the enemy
        // commander's id. Inserting at the front assumes the list was empty at the start.
        out.insert(out.begin(), setup.store.rows[static_cast<size_t>(entry->rowIndex)]);
        AddWagons(setup, out, *entry);
    }
}

// Adds what is below the entry but not its own row, which the caller must have added. Only
// companies add to the men; the entry's wagons follow its subordinates.
void AddSubtreeRows(const SandboxSetup& setup, std::vector<std::string>& out, const OobEntry& entry,
                    int32_t& men) {
    for (const OobEntry* child : entry.children) {
        AddRow(setup, out, child->rowIndex);
        if (IsCompany(child->key))
            men += MenOf(setup, *child);
        else if (!child->children.empty())
            AddSubtreeRows(setup, out, *child, men);
    }
    AddWagons(setup, out, entry);
}

bool RenumberSideRows(std::vector<std::string>& rows, const std::string& officerRow,
                      const OrderOfBattle& store, int32_t army, OobKey& playerKey) {
    const std::string officer = UpperAscii(officerRow);
    bool officerMet = false;
    OobKey previous;
    // The size is read on each pass, because RenumberFirst may append a courier that needs a
    // number too.
    for (size_t r = 0; r < rows.size(); ++r) {
        // A copy, as appending the courier can move the vector's storage. The officer is compared
        // before the text changes, and only the first match counts if a row occurs twice.
        std::string text = rows[r];
        const bool isOfficer = !officerMet && UpperAscii(text) == officer;
        officerMet |= isOfficer;
        OobKey key;
        OobKey::Parse(text, key);
        if (r == 0)
            RenumberFirst(key, rows, store, army);
        else
            RenumberAfter(key, previous);
        // Holds the new key, not the parsed one, so the next row continues the new numbering.
        previous = key;
        text.insert(0, "0,");
        OobKey::PrependTo(text, key);
        rows[r] = std::move(text);
        if (isOfficer)
            OobKey::CopyLevels(playerKey, key);
    }
    return officerMet;
}
