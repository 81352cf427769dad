/*
 * Reads an order of battle from a CSV file into rows of a common form and writes such rows back as
 * a sandbox file. LoadOOB finds the file, DetectOobFile reads through it to tell its kind, and the
 * reader for that kind rewinds it and appends to the store. Master rows are rearranged, sandbox
 * rows are taken as they are, and scenario rows are joined by identifier to rows of a second file.
 * Rows with too high an army number or an unknown identifier are logged and left out.
 */
#include "game/battle/OobFiles.h"

#include "game/foundation/files/CWMemFile.h"
#include "game/foundation/files/CWReplacingFile.h"
#include "game/foundation/files/FileSearch.h"
#include "game/foundation/files/ScenarioFileNames.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "game/scenario/OobRows.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

// The first field must stay as it is: DetectOobFile compares it exactly to recognise a sandbox
// file.
const char* const kSandboxOobHeader =
    "SANDBOXOOB,ARMY,CORPS,DIV,BGDE,REG,CMP,ID,NAME1,NAME2,CLASS,PICT,WEAP,AMMO,dir x,dir z,loc "
    "x,loc z,FLAGS,FLAG2,Formation,Head Count,Ability,Command,Control,Leadership,Style,Experience,"
    "Fatigue,Morale,Close,Open,Edged,Firearm,Marksmanship,Horsemanship,Surgeon,Calisthenics";

namespace {

// Rows of an army numbered this high or higher would index past the
// per-army tables of a battle.
constexpr int kArmyLimit = 20;
// Fields of a scenario row, and of a master row from its identifier up to
// the skills that follow Morale.
constexpr int kScenarioRowFields = 18;
// Indexes 0 to 24 from the identifier end with Fatigue and Morale at 23 and 24, which
// ScenarioFormRow takes from the scenario row instead.
constexpr int kMasterFieldsBeforeClose = 25;

// The next line that holds a row (not empty, not starting with a comma);
// every line read counts. False at the end of the file.
bool NextRow(CWFile& file, std::string& line, int& lineNumber) {
    // Skipped lines are counted too, or the numbers in the log would drift after a blank line.
    while (!file.AtEnd()) {
        ReadTextLine(line, file, true);
        ++lineNumber;
        if (!line.empty() && line[0] != ',')
            return true;
    }
    return false;
}

// The rewind is needed after DetectOobFile, which leaves the file part-read or at its end.
void SkipHeader(CWFile& file) {
    std::string header;
    file.Rewind();
    ReadTextLine(header, file, true);
}

bool ArmyInRange(const OobKey& key, const std::string& path, int lineNumber) {
    if (key.levels[0] < kArmyLimit)
        return true;
    Log("Error in %s file line %d, army %d is out of range; the row is left out.", path.c_str(),
        lineNumber, key.levels[0]);
    return false;
}

// Reports a break in the order but keeps the row. An empty previous means there is no row to
// follow yet. It moves on even after an error, so the next row is compared with this one and not
// with the row before the break.
void CheckOrder(const OobKey& key, OobKey& previous, const std::string& path, int lineNumber) {
    if (!OobKey::IsEmpty(previous) && !OobKey::IsNextAfter(key, previous))
        Log("OOB Error %s line:%d", path.c_str(), lineNumber);
    previous = key;
}

// The fields first .. first + count - 1 (from 0), each followed by a comma.
void AppendFields(std::string& out, const std::vector<std::string>& fields, size_t first,
                  size_t count) {
    // A field past the end of a short row still gets its comma, so later columns keep their
    // places: two fields from index 16 of a 17-field row give the last field and an empty one.
    for (size_t i = first; i < first + count; ++i) {
        if (i < fields.size())
            out += fields[i];
        out += ',';
    }
}

bool IsMasterRow(const std::string& line) {
    return UpperAscii(RowField(line, 1)) == "MASTER";
}

// A master row as the master form: key, ID, names, class to ammunition,
// facing along +z at the map origin, then the fields from FLAGS on.
std::string MasterFormRow(std::string line, OobKey& key) {
    // Works on a copy of the line, since the calls below eat it from the front and the caller
    // still needs the identifier. Identifier and names stand before the key in the file, so they
    // are set aside until the key has been put first.
    std::string front;
    CsvSkipField(line, ',');
    CsvCopyFields(front, line, 3);
    OobKey::Parse(line, key);
    std::string row;
    OobKey::PrependTo(row, key);
    row += front;
    CsvCopyFields(row, line, 4);
    // Fills dir x, dir z, loc x and loc z, which have no columns in a master row.
    row += "0.0,1.0,0.0,0.0,";
    return row + line;
}

// Master rows from their identifier on, by upper-cased identifier.
std::unordered_map<std::string, std::string> ReadMasterRowsById(CWFile& master,
                                                                const std::string& path) {
    std::unordered_map<std::string, std::string> byId;
    SkipHeader(master);
    std::string line;
    int lineNumber = 1;
    while (NextRow(master, line, lineNumber)) {
        const std::string id = UpperAscii(RowField(line, 2));
        if (byId.count(id) != 0)
            Log("Error in %s file, %s repeated id name.", path.c_str(), id.c_str());
        // A repeated identifier replaces the earlier row, so the last one in the file is used.
        byId[id] = RowTextAfter(line, 1);
    }
    return byId;
}

// A scenario row (S) over its master row (M, from its identifier on).
std::string ScenarioFormRow(const std::vector<std::string>& s, const std::string& masterRow) {
    // Indexes count from 0, in s from the row's first field and in m from the identifier.
    // Placement, ammunition, formation, head count, fatigue and morale come from the scenario;
    // names, class, weapon and skills come from the master.
    const std::vector<std::string> m = SplitRowFields(masterRow);
    std::string row;
    AppendFields(row, s, 2, 7);  // ARMY .. CMP, LINK
    AppendFields(row, m, 0, 3);  // ID, NAME1, NAME2
    AppendFields(row, m, 9, 3);  // CLASS, PICT, WEAP
    AppendFields(row, s, 9, 5);  // AMMO, facing, position
    AppendFields(row, m, 13, 2); // FLAGS, FLAG2
    AppendFields(row, s, 14, 2); // Formation, Head Count
    AppendFields(row, m, 17, 6); // Ability .. Experience
    AppendFields(row, s, 16, 2); // Fatigue, Morale
    return row + RowTextAfter(masterRow, kMasterFieldsBeforeClose);
}

bool RefusedName(const std::string& name, const char* what, const std::string& where) {
    if (plat::IsBareFileName(name))
        return false;
    Log("Order of battle: %s \"%s\" of %s is not a plain file name and is not read.", what,
        name.c_str(), where.c_str());
    return true;
}

} // namespace

// A MASTER row decides the kind even under a sandbox header, and masterName is set in that case
// alone.
OobFileKind DetectOobFile(CWFile& file, std::string& masterName) {
    std::string line;
    ReadTextLine(line, file, true);
    const bool sandbox = RowField(line, 1) == "SANDBOXOOB";
    int lineNumber = 1;
    while (NextRow(file, line, lineNumber)) {
        if (IsMasterRow(line)) {
            masterName = RowField(line, 2);
            return OobFileKind::ScenarioOverMaster;
        }
    }
    return sandbox ? OobFileKind::Sandbox : OobFileKind::Master;
}

void ReadMasterOob(CWFile& file, const std::string& path, OrderOfBattle& store) {
    SkipHeader(file);
    std::unordered_set<std::string> ids;
    OobKey previous;
    std::string line;
    int lineNumber = 1;
    while (NextRow(file, line, lineNumber)) {
        OobKey key;
        std::string row = MasterFormRow(line, key);
        // Tested before the identifier is noted and the order checked, so a row left out affects
        // neither.
        if (!ArmyInRange(key, path, lineNumber))
            continue;
        const std::string id = UpperAscii(RowField(line, 2));
        // Both rows of a repeated identifier are kept here, unlike in ReadMasterRowsById.
        if (!ids.insert(id).second)
            Log("Error in %s file, %s repeated id name.", path.c_str(), id.c_str());
        CheckOrder(key, previous, path, lineNumber);
        store.rows.push_back(std::move(row));
    }
}

void ReadSandboxOob(CWFile& file, const std::string& path, OrderOfBattle& store) {
    SkipHeader(file);
    OobKey previous;
    std::string line;
    int lineNumber = 0;
    while (NextRow(file, line, lineNumber)) {
        const OobKey key = RowKey(line);
        if (!ArmyInRange(key, path, lineNumber))
            continue;
        CheckOrder(key, previous, path, lineNumber);
        store.rows.push_back(line);
    }
}

void MergeScenarioOob(CWFile& scenario, const std::string& path, CWFile& master,
                      const std::string& masterPath, OrderOfBattle& store) {
    const auto byId = ReadMasterRowsById(master, masterPath);
    SkipHeader(scenario);
    std::string line;
    int lineNumber = 1;
    while (NextRow(scenario, line, lineNumber)) {
        if (IsMasterRow(line))
            continue;
        std::vector<std::string> s = SplitRowFields(line);
        // Gives a short row empty fields up to the 18th, so that s[1] exists; a longer row is not
        // cut.
        s.resize(std::max<size_t>(s.size(), kScenarioRowFields));
        if (!ArmyInRange(RowKey(RowTextAfter(line, 2)), path, lineNumber))
            continue;
        const std::string id = UpperAscii(s[1]);
        const auto found = byId.find(id);
        if (found == byId.end()) {
            Log("Error in scenario.csv file, %s not found.", id.c_str());
            continue;
        }
        store.rows.push_back(ScenarioFormRow(s, found->second));
    }
}

void LoadOOB(const std::string& subFolder, const std::string& fileName, OrderOfBattle& store,
             const std::string& category) {
    if ((!subFolder.empty() && RefusedName(subFolder, "folder", category)) ||
        RefusedName(fileName, "file", category))
        return;
    FileSearch search;
    MakeFileSearch(subFolder.empty() ? nullptr : subFolder.c_str(), fileName.c_str(), search,
                   category.c_str(), 0);
    CWMemFile file;
    std::string path;
    if (!search.NextFile(file, true, &path))
        return;
    std::string masterName;
    // The first two kinds are complete in themselves and return; the third goes on to its master
    // file.
    switch (DetectOobFile(file, masterName)) {
    case OobFileKind::Master:
        ReadMasterOob(file, path, store);
        return;
    case OobFileKind::Sandbox:
        ReadSandboxOob(file, path, store);
        return;
    case OobFileKind::ScenarioOverMaster:
        break;
    }
    // This name comes from a row of the file, so it is checked as the arguments were.
    if (RefusedName(masterName, "master file", path))
        return;
    FileSearch masterSearch;
    // The master is looked for in kOobsFolder, whatever category the scenario file came from.
    MakeFileSearch(nullptr, masterName.c_str(), masterSearch, kOobsFolder, 0);
    CWMemFile master;
    std::string masterPath;
    masterSearch.NextFile(master, true, &masterPath);
    MergeScenarioOob(file, path, master, masterPath, store);
}

bool WriteSandboxOOB(const OrderOfBattle& store, const std::string& path) {
    // The blank line after the header is passed over by NextRow when the file is read.
    std::string text = std::string(kSandboxOobHeader) + "\n\n";
    for (const std::string& row : store.rows)
        text += row + "\n";
    CWReplacingFile file;
    // The file counts as written only if Close succeeds as well; after a failed open or write,
    // Close is not called here.
    return file.Open(path, "wt") && file.Write(text.data(), static_cast<uint32_t>(text.size())) &&
           file.Close() == 0;
}
