/*
 * Looks up and edits an order of battle whose units stay comma-separated text in rows. An edit
 * cuts the row with the OobRows helpers and joins it again around the new fields. Lookup by id
 * goes through ids_, which is built on first use, while lookup by key compares the beginnings of
 * the rows. CollectSubordinateIds takes the hierarchy from the order of the rows and needs no
 * tree.
 */
#include "game/units/OrderOfBattle.h"

#include "game/app/shared/GameApp.h"
#include "game/battle/OobFiles.h"
#include "game/foundation/text/FormatString.h"
#include "game/scenario/OobRows.h"

namespace {

// Field counts and positions of the scenario form.
constexpr int kKeyAndLinkFields = 7;
constexpr int kIdField = 8;
constexpr int kPoseFirstField = 15;
constexpr int kPoseFields = 4;
constexpr int kFormationFieldCount = 20;

} // namespace

OrderOfBattle OrderOfBattle::OrderOfBattleFromFile(const std::string& category,
                                                   const std::string& fileName,
                                                   const std::string& subFolder) {
    OrderOfBattle store;
    LoadOOB(subFolder, fileName, store, category);
    return store;
}

// The entry belongs to the tree, so the pointer is good until the next ClearTree or BuildArmyTree.
const OobEntry* OrderOfBattle::ArmyEntry(int32_t army) const {
    return army == 1 || army == 2 ? armies_[army - 1] : nullptr;
}

const std::vector<int32_t>& OrderOfBattle::CourierRows(int32_t army) const {
    static const std::vector<int32_t> kNone;
    return army == 1 || army == 2 ? couriers_[army - 1] : kNone;
}

int32_t OrderOfBattle::RowIndexOfId(const std::string& id) {
    // Code that adds, drops or moves rows has to clear ids_, or the map keeps old indexes. When an
    // id occurs twice, the later row wins.
    if (ids_.empty()) {
        for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i)
            ids_[RowField(rows[i], kIdField)] = i;
    }
    const auto found = ids_.find(id);
    return found == ids_.end() ? -1 : found->second;
}

std::string OrderOfBattle::RowId(int32_t row) const {
    return ValidRow(row) ? RowField(rows[row], kIdField) : std::string();
}

int32_t OrderOfBattle::RowIndexOfKey(const OobKey& key) const {
    std::string prefix;
    OobKey::PrependTo(prefix, key);
    for (int32_t i = 0; i < static_cast<int32_t>(rows.size()); ++i) {
        // This compares text, so a row whose key is written otherwise than PrependTo writes it is
        // not found.
        if (rows[i].compare(0, prefix.size(), prefix) == 0)
            return i;
    }
    return -1;
}

// n is the count of fields kept in front, so field n + 1 is replaced: "a,b,c,d" with n = 2 and
// value 5 becomes "a,b,5,d". A short row is filled up with empty fields first.
void OrderOfBattle::SetRowField(int32_t row, int n, int32_t value) {
    if (!ValidRow(row))
        return;
    std::string& text = rows[row];
    text = RowFieldsBefore(text, n) + std::to_string(value) + "," + RowTextAfter(text, n + 1);
}

void OrderOfBattle::SetRowMainFormation(int32_t row) {
    if (ValidRow(row))
        SetRowFormation(kFormationFieldCount, rows[row]);
}

void SetRowFormation(int n, std::string& row) {
    row = RowFieldsBefore(row, n) + App.mainFormation + "," + RowTextAfter(row, n + 1);
}

void OrderOfBattle::SetUnitPose(const FixedPose& pose, const OobKey& key) {
    const int32_t row = RowIndexOfKey(key);
    if (row < 0)
        return;
    std::string& text = rows[row];
    std::string values;
    FormatString(values, "%3.2f,%3.2f,%3.2f,%3.2f,", FixedPos::ToFloat(pose.facing.x),
                 FixedPos::ToFloat(pose.facing.y), FixedPos::ToFloat(pose.position.x),
                 FixedPos::ToFloat(pose.position.y));
    // The pose takes fields 15 to 18, so the row goes on with field 19; values already ends in a
    // comma.
    const int last = kPoseFirstField - 1 + kPoseFields;
    text = RowFieldsBefore(text, kPoseFirstField - 1) + values + RowTextAfter(text, last);
}

// Leaves out field 7 by putting the six key fields straight before field 8, which moves the id to
// field 7, its place in the master form.
void OrderOfBattle::DropLinkField() {
    for (std::string& row : rows) {
        std::string rest = RowTextAfter(row, kKeyAndLinkFields);
        OobKey::PrependTo(rest, RowKey(row));
        row = rest;
    }
}

void OrderOfBattle::SplitRow(std::vector<std::string>& out, int32_t row) const {
    out = ValidRow(row) ? SplitRowFields(rows[row]) : std::vector<std::string>();
    // A short or invalid row is filled up with empty fields, so callers can index up to
    // kScenarioFields.
    if (out.size() < kScenarioFields)
        out.resize(kScenarioFields);
}

void OrderOfBattle::CollectSubordinateIds(const std::string& id, std::vector<std::string>& out) {
    out.clear();
    const int32_t first = RowIndexOfId(id);
    if (first < 0)
        return;
    const OobKey commander = RowKey(rows[first]);
    for (int32_t j = first + 1; j < static_cast<int32_t>(rows.size()); ++j) {
        // Subordinates are expected to follow their commander without a gap, so the first row
        // outside the command ends the search.
        if (OobKey::SubordinateDepth(RowKey(rows[j]), commander) == 0)
            break;
        out.push_back(RowId(j));
    }
}

std::string OrderOfBattle::ParentRowId(const std::string& id) {
    const int32_t row = RowIndexOfId(id);
    if (row < 0)
        return {};
    const int level = OobKey::Level(RowKey(rows[row]));
    for (int32_t j = row - 1; j >= 0; --j) {
        if (OobKey::Level(RowKey(rows[j])) != level)
            return RowId(j);
    }
    return {};
}
