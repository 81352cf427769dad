// Reading the three kinds of order-of-battle file into a store, and writing
// the sandbox kind. Master files (OOBs\) hold a pool of units; a scenario's
// scenario.csv names a master in a MASTER row and adds per-battle values to
// rows it takes from it; sandbox files hold complete scenario-form rows under
// a fixed header. Only the last content source's copy of a file is read.
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/units/OrderOfBattle.h"

#include <string>

// The header line of sandbox files.
extern const char* const kSandboxOobHeader;

enum class OobFileKind { Master, Sandbox, ScenarioOverMaster };

// Reads one file of the category folder (under the sub-folder when one is
// given) into the store. The sub-folder, the file name and a MASTER row's
// file name must be bare file names; others are refused with a log line.
void LoadOOB(const std::string& subFolder, const std::string& fileName, OrderOfBattle& store,
             const std::string& category);

// The kind of an order-of-battle file and, for a scenario over a master, the
// master's file name. Reads from the file's position to its end.
OobFileKind DetectOobFile(CWFile& file, std::string& masterName);
// The readers of one open file from its start; `path` names it in log lines.
void ReadMasterOob(CWFile& file, const std::string& path, OrderOfBattle& store);
void ReadSandboxOob(CWFile& file, const std::string& path, OrderOfBattle& store);
// Scenario rows over the master's rows, in the scenario's order; a row whose
// identifier the master lacks is dropped.
void MergeScenarioOob(CWFile& scenario, const std::string& path, CWFile& master,
                      const std::string& masterPath, OrderOfBattle& store);

// Writes the header, an empty line and every row, beside the target first and
// then over it, so that a failed write keeps the old file. False on failure.
bool WriteSandboxOOB(const OrderOfBattle& store, const std::string& path);
