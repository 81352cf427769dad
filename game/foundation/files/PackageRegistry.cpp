/*
 * Keeps opened packages and answers queries against the one that is selected. OpenPackage must
 * come first: it sets the current package, which the hooks and the content queries then read. The
 * map owns the packages and the current pointer only borrows one, so destroying a package while it
 * is selected would leave that pointer dangling.
 */
#include "game/foundation/files/PackageRegistry.h"

#include "game/foundation/files/PathText.h"

#include <cstring>

std::unordered_map<std::string, std::unique_ptr<DataPackage>> PackageRegistry;
DataPackage* CurrentPackage = nullptr;

namespace {

std::string currentPath;

bool HasDirectory() {
    return CurrentPackage && CurrentPackage->EntryCount() > 0;
}

} // namespace

bool OpenPackage(const std::string& path) {
    const std::string key = UpperText(path);
    // Selecting the same package again skips the map; the path is compared in upper case, so
    // letter case does not matter.
    if (CurrentPackage && key == currentPath)
        return HasDirectory();
    ClosePackage();
    currentPath = key;
    auto found = PackageRegistry.find(key);
    if (found == PackageRegistry.end()) {
        auto package = std::make_unique<DataPackage>();
        package->Open(path);
        // The package is registered whatever Open did, so a failed one is not tried again until
        // the registry is cleared.
        found = PackageRegistry.emplace(key, std::move(package)).first;
    }
    CurrentPackage = found->second.get();
    return HasDirectory();
}

int32_t PackageEntrySizeHook(const std::string& name) {
    return CurrentPackage ? static_cast<int32_t>(CurrentPackage->EntrySize(name)) : 0;
}

void* PackageReadHook(const std::string& name) {
    return CurrentPackage ? CurrentPackage->ReadEntryByName(name, true) : nullptr;
}

void ClosePackage() {
    CurrentPackage = nullptr;
    currentPath.clear();
}

int32_t PackageEntryCountHook() {
    return CurrentPackage ? CurrentPackage->EntryCount() : 0;
}

void PackageEntryNameHook(int32_t index, std::string& name) {
    // Clearing first keeps a name from an earlier call from passing for a result.
    name.clear();
    const PackageEntry* entry = CurrentPackage ? CurrentPackage->EntryByIndex(index) : nullptr;
    if (entry)
        name = entry->name;
}

int CurrentPackageHasEntry(const std::string& name) {
    if (!CurrentPackage)
        return -1;
    return CurrentPackage->FindEntry(name) ? 1 : 0;
}

int CurrentPackageHasMatches(const std::string& pattern, std::vector<std::string>& out) {
    if (!CurrentPackage)
        return -1;
    return CurrentPackage->MatchEntries(pattern, out) ? 1 : 0;
}

uint8_t* ReadCurrentPackageEntry(const std::string& name) {
    return CurrentPackage ? CurrentPackage->ReadEntryByName(name, false) : nullptr;
}

const PackageEntry* ListCurrentPackageEntries(const std::string& pattern,
                                              std::vector<std::string>& out) {
    return CurrentPackage ? CurrentPackage->MatchEntries(pattern, out) : nullptr;
}

void CurrentPackageEntryName(int index, std::string& out) {
    const PackageEntry* entry = CurrentPackage ? CurrentPackage->EntryByIndex(index) : nullptr;
    if (entry)
        out = entry->name;
}

DataPackage* FindBasePackage() {
    // The keys are already upper-case paths, so they can be tested directly.
    for (const auto& [key, package] : PackageRegistry) {
        if (IsBasePackagePath(key))
            return package.get();
    }
    return nullptr;
}

void ClearPackageRegistry() {
    // The selection is dropped before the map destroys the package it points to.
    ClosePackage();
    PackageRegistry.clear();
}
