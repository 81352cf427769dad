// An order of battle held as its row texts, in file order: master-form rows
// (37 fields: key, ID, NAME1, NAME2, CLASS, PICT, WEAP, AMMO, facing and
// position, FLAGS, FLAG2, Formation, Head Count and the skills) or
// scenario-form rows (the same with LINK after the key, 38 fields). Over
// master-form rows a command tree of OobEntry records can be built for the
// sandbox generator and campaign. Row operations with an index outside the
// store change nothing.
#pragma once
#include "game/foundation/fixed/FixedPose.h"
#include "game/foundation/oob/OobKey.h"
#include "game/units/OobEntry.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class SaveArchive;

class OrderOfBattle {
public:
    // Fields of a scenario-form row.
    static constexpr int kScenarioFields = 38;

    OrderOfBattle() = default;
    OrderOfBattle(OrderOfBattle&&) noexcept = default;
    OrderOfBattle& operator=(OrderOfBattle&&) noexcept = default;
    ~OrderOfBattle() = default;

    // A store loaded by LoadOOB from one file of a category folder (under the
    // sub-folder when one is given): ("Scenarios\", "scenario.csv", scenario)
    // gives the battle's scenario-form rows.
    static OrderOfBattle OrderOfBattleFromFile(const std::string& category,
                                               const std::string& fileName,
                                               const std::string& subFolder);

    // Keeps only the command rows (no companies, couriers or wagons) of army
    // `army` (0: all); of a run of rows with one key the last stays.
    void KeepSideLeaders(int32_t army);
    // Appends the rows of army `armyIndex` + 1; of a run of command rows with
    // one key the last stays.
    void CollectArmyRows(std::vector<std::string>& out, int32_t armyIndex) const;
    // Builds the command tree over master-form rows and chooses the player's
    // command: the officer `officerId` (any case), or a row drawn at random
    // when it is empty; a choice without subordinates falls back to the
    // commander of army 1. Brigade rows take the main formation when
    // `setFormation` is on. The chosen key goes to `keyOut`; the result is
    // its row, -1 (key zero) when no tree could be built.
    int32_t BuildArmyTree(OobKey& keyOut, const std::string& officerId, bool setFormation);

    // By the identifier of scenario-form rows (exact text); -1 when missing.
    // The map is made on the first call and not refreshed afterwards.
    int32_t RowIndexOfId(const std::string& id);
    std::string RowId(int32_t row) const;
    // The first row that begins with the key's six numbers.
    int32_t RowIndexOfKey(const OobKey& key) const;
    // Field n + 1 of the row becomes the decimal text of `value`.
    void SetRowField(int32_t row, int n, int32_t value);
    // The Formation field of a scenario-form row becomes the main formation.
    void SetRowMainFormation(int32_t row);
    // Writes the facing and position of the pose into the row of the key.
    void SetUnitPose(const FixedPose& pose, const OobKey& key);
    // The rows through the archive (header, count, rows); loading appends
    // them and refuses a count the file cannot hold.
    void Serialize(SaveArchive& archive);
    // Scenario form back to master form.
    void DropLinkField();
    // The row's fields, padded with empty ones to 38.
    void SplitRow(std::vector<std::string>& out, int32_t row) const;
    // Identifiers of every row under the unit, in row order.
    void CollectSubordinateIds(const std::string& id, std::vector<std::string>& out);
    // The identifier of the nearest earlier row of another command level.
    std::string ParentRowId(const std::string& id);

    const OobEntry* RootEntry() const { return root_; }
    // The top entry of army 1 or 2; null when that army has none.
    const OobEntry* ArmyEntry(int32_t army) const;
    const std::vector<int32_t>& CourierRows(int32_t army) const;
    const std::vector<std::unique_ptr<OobEntry>>& Entries() const { return entries_; }

    std::vector<std::string> rows;

private:
    bool ValidRow(int32_t row) const { return row >= 0 && row < static_cast<int32_t>(rows.size()); }
    void ClearTree();

    OobEntry* root_ = nullptr;
    std::array<OobEntry*, 2> armies_{};
    std::array<std::vector<int32_t>, 2> couriers_;
    std::unordered_map<std::string, int32_t> ids_;
    std::vector<std::unique_ptr<OobEntry>> entries_;
};

// The row with field n + 1 replaced by the main formation name.
void SetRowFormation(int n, std::string& row);
