// Unpacking a whole package into a folder, checked against its stored sum.
#include "game/foundation/files/IntegritySum.h"
#include "game/foundation/files/PackageBuilder.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/system/FileUtils.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <cstdlib>

namespace {

// Creates parents before children: "a\b\c.csv" makes "a", then "a\b"; the part after the last
// separator is the file itself.
void CreateFoldersOf(const std::string& base, const std::string& name) {
    for (size_t slash = name.find('\\'); slash != std::string::npos;
         slash = name.find('\\', slash + 1))
        plat::CreateFolder(base + name.substr(0, slash));
}

// Writes one entry; adds it to the sum when it counts there.
bool WriteEntry(const DataPackage& package, const PackageEntry& entry, const std::string& base,
                IntegritySum& contents) {
    const std::string name = entry.name;
    // The name is checked before its folders are created or its data is read.
    if (!plat::IsSafeRelativePath(name)) {
        Log("Package entry %s refused: it leaves the folder", name.c_str());
        return false;
    }
    uint8_t* bytes = package.ReadEntry(entry, true);
    if (!bytes)
        return false;
    CreateFoldersOf(base, name);
    CWFile file;
    const bool written = file.OpenFlags(base + name, kFileWrite | kFileBinary) &&
                         file.Write(bytes, entry.unpackedSize);
    CWMemFile memory;
    // The buffer passes to the memory file only after the disk write has used it; an entry that
    // could not be written is still summed.
    memory.Attach(bytes, entry.unpackedSize, true);
    if (EntryIsSummed(name))
        contents.AddTextLines(memory);
    memory.Close();
    return written;
}

} // namespace

bool ExtractPackage(const DataPackage& package, const std::string& folder) {
    const std::string base = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
    plat::CreateFolder(base);
    EmptyFolder(base, true);
    IntegritySum contents(0);
    bool written = package.IsLoaded();
    // WriteEntry stands before the && so that one failed entry does not stop the rest. Directory
    // order must match the builder's, because the sum's weights run on across entries.
    for (const PackageEntry& entry : package.Directory())
        written = WriteEntry(package, entry, base, contents) && written;
    // The builder stored seed + contents, so taking away both leaves 0 for matching text; unsigned
    // wrap-around does not disturb this.
    const uint64_t remainder =
        package.StoredSum() - PackageSumSeed(package.BuildTime()) - contents.Value();
    return written && remainder == 0;
}
