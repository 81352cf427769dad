// vuxlib: builds library archives in the engine's format and reads them back
// through the engine's own file system.
//
//   vuxlib pack ARCHIVE [-short] [-C FOLDER] NAME...   store each NAME (read from FOLDER)
//   vuxlib list ARCHIVE                                 print the entry names and sizes
//   vuxlib unpack ARCHIVE FOLDER                        write every entry below FOLDER
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVFile.h"
#include "engine/core/files/QVLibraryWriter.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

void Usage() {
    std::cerr << "usage: vuxlib pack ARCHIVE [-short] [-C FOLDER] NAME...\n"
                 "       vuxlib list ARCHIVE\n"
                 "       vuxlib unpack ARCHIVE FOLDER\n";
}

// Reports an engine fatal error and carries on; the command fails at its end.
bool gFailed = false;
// Returning lets the engine call that failed continue, so the failure is remembered in gFailed,
// which List and Unpack turn into exit code 1.
void ReportFatal(const char* text, const char* caption) {
    std::cerr << "vuxlib: " << text << " " << caption << "\n";
    gFailed = true;
}

// Gives nothing when the name does not resolve within the folder or the file does not open. An
// empty file is a valid result, an empty vector, which Pack tells apart from a failure.
std::optional<std::vector<uint8_t>> ReadDiskFile(const std::string& folder,
                                                 const std::string& name) {
    const std::optional<std::string> path = plat::ResolveInRoot(folder, name);
    if (!path) {
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Builds the archive in memory and writes it in the final Save, so a name that cannot be read or
// added ends the command before Save touches the archive.
int Pack(const std::string& archive, const std::vector<std::string>& args) {
    uint8_t version = 4;
    std::string folder = ".";
    std::vector<std::string> names;
    // Options may stand anywhere among the names and hold for all of them, since files are read
    // only after this loop. With "a.txt -C data b.txt" both files come from data, and a later -C
    // replaces an earlier one. A -C with nothing after it is taken as a name.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-short") {
            version = 1;
        } else if (args[i] == "-C" && i + 1 < args.size()) {
            folder = args[++i];
        } else {
            names.push_back(args[i]);
        }
    }
    Quorvane::QVLibraryWriter writer(version);
    for (const std::string& name : names) {
        const auto data = ReadDiskFile(folder, name);
        if (!data) {
            std::cerr << "vuxlib: cannot read " << name << "\n";
            return 1;
        }
        if (!writer.Add(name, *data)) {
            std::cerr << "vuxlib: name too long for the archive: " << name << "\n";
            return 1;
        }
    }
    if (!writer.Save(archive)) {
        std::cerr << "vuxlib: cannot write " << archive << "\n";
        return 1;
    }
    return 0;
}

// Lists the names of the library that is open at the moment, so callers must have OpenLibrary
// succeed first and close the library afterwards.
std::vector<std::string> EntryNames() {
    std::vector<std::string> names;
    for (int32_t i = 0; i < QV.fileSystem.GetNumFiles(); ++i) {
        std::string name;
        QV.fileSystem.GetFileName(i, name);
        names.push_back(name);
    }
    return names;
}

int List(const std::string& archive) {
    if (!QV.fileSystem.OpenLibrary(archive)) {
        return 1;
    }
    for (const std::string& name : EntryNames()) {
        std::cout << name << " " << QV.fileSystem.GetFileSize(name) << "\n";
    }
    QV.fileSystem.CloseLibrary();
    // Errors reported through the handler during the listing do not stop it, but they still decide
    // the exit code.
    return gFailed ? 1 : 0;
}

// Copies one entry of the open library to a file below the folder. The name comes from the
// archive, so it is resolved against the folder first, and one that does not resolve is turned
// down before anything is opened or created.
bool WriteEntry(const std::string& folder, const std::string& name) {
    const std::optional<std::string> path = plat::ResolveInRoot(folder, name);
    if (!path) {
        std::cerr << "vuxlib: refusing entry name " << name << "\n";
        return false;
    }
    Quorvane::QVFile file;
    if (!file.fopen(name)) {
        std::cerr << "vuxlib: cannot read entry " << name << "\n";
        return false;
    }
    // Entry names may contain folders, which have to exist before the stream can create the file:
    // for a path of out/maps/a.txt, out/maps is created. A path without a slash needs no folder.
    const size_t slash = path->rfind('/');
    const bool made = slash == std::string::npos || plat::CreateFolder(path->substr(0, slash));
    std::ofstream out(*path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.GetBuffer()), file.GetSize());
    file.fclose();
    return made && out.good();
}

int Unpack(const std::string& archive, const std::string& folder) {
    if (!QV.fileSystem.OpenLibrary(archive)) {
        return 1;
    }
    bool ok = true;
    for (const std::string& name : EntryNames()) {
        // WriteEntry stands on the left of && so that it still runs after an earlier failure. The
        // other way round, the first bad entry would skip all the rest.
        ok = WriteEntry(folder, name) && ok;
    }
    QV.fileSystem.CloseLibrary();
    return ok && !gFailed ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QV.log.logSwitch = 0;
    // Registered before any command runs, so that errors from opening a library already reach
    // ReportFatal.
    QV.RegisterErrorHandler(ReportFatal);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Pack accepts any number of further arguments, even none, while list and unpack need their
    // exact count. Anything else prints the usage and returns 2, which keeps a wrong call apart
    // from a failed command, which returns 1.
    if (args.size() >= 2 && args[0] == "pack") {
        return Pack(args[1], {args.begin() + 2, args.end()});
    }
    if (args.size() == 2 && args[0] == "list") {
        return List(args[1]);
    }
    if (args.size() == 3 && args[0] == "unpack") {
        return Unpack(args[1], args[2]);
    }
    Usage();
    return 2;
}
