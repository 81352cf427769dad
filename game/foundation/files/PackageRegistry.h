// Every data package opened so far, keyed by its path in upper case, and the
// one current package that the content search and the engine's file system
// read from. The six hooks are the engine's loader callbacks for ".vux".
#pragma once
#include "game/foundation/files/DataPackage.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

extern std::unordered_map<std::string, std::unique_ptr<DataPackage>> PackageRegistry;
extern DataPackage* CurrentPackage;

// Selects the package, opening it on first use; a package that fails to open
// stays registered, empty. True when the selected package has a directory.
bool OpenPackage(const std::string& path);
// The entry's unpacked size; 0 without a current package or entry.
int32_t PackageEntrySizeHook(const std::string& name);
// The entry in a buffer from malloc, released by the caller with free; null
// without a current package or entry.
void* PackageReadHook(const std::string& name);
// Clears the selection; the package stays open.
void ClosePackage();
int32_t PackageEntryCountHook();
// The stored name of entry i; empty for a bad index or no current package.
void PackageEntryNameHook(int32_t index, std::string& name);

// 1 present, 0 absent, -1 without a current package.
int CurrentPackageHasEntry(const std::string& name);
int CurrentPackageHasMatches(const std::string& pattern, std::vector<std::string>& out);
// The entry in a buffer from new[]; null when absent.
uint8_t* ReadCurrentPackageEntry(const std::string& name);
// Matching entries of the current package (DataPackage::MatchEntries).
const PackageEntry* ListCurrentPackageEntries(const std::string& pattern,
                                              std::vector<std::string>& out);
void CurrentPackageEntryName(int index, std::string& out);
// The registered base package, or null.
DataPackage* FindBasePackage();
// Clears the selection and destroys every registered package.
void ClearPackageRegistry();
