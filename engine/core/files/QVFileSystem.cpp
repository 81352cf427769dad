/*
 * Keeps the engine's idea of the current folder and of which loader serves the open container.
 * FileExists, ChangeDir and CopyFileA pass names through Resolve, which puts currentFolder_ in
 * front of relative ones; the process's own folder never moves with it. The constructor fills the
 * loader table, OpenLibrary picks one entry by extension, and the size, count, name and close
 * calls then forward to that entry. The writers share the public stream, which the caller opens
 * beforehand and closes afterwards.
 */
#include "engine/core/files/QVFileSystem.h"

#include "engine/core/QVEngine.h"
#include "engine/core/files/QVBuiltinLoaders.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace Quorvane {
namespace {

// The process has no drive letters; the current drive reads as C.
constexpr int32_t kCurrentDrive = 3;

// Empty when getcwd fails, which includes a path that does not fit in 256 bytes with its
// terminator.
std::string CurrentFolder() {
    char folder[256] = {};
    return ::getcwd(folder, sizeof(folder)) ? folder : "";
}

// Cuts text that does not fit and always terminates: 300 characters into a 256-byte field keep the
// first 255. The size must be at least 1, because size - 1 would wrap around at 0.
void CopyText(char* destination, size_t size, const std::string& text) {
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(destination, text.data(), length);
    destination[length] = '\0';
}

// The name's extension with its dot, upper case; empty without one.
std::string UpperExtension(const std::string& name) {
    char extension[256] = {};
    QV.string.SplitPath(name.c_str(), nullptr, 0, nullptr, 0, nullptr, 0, extension,
                        sizeof(extension));
    // Registered extensions are upper-cased as well, so the exact comparison in OpenLibrary
    // ignores case.
    QV.string.ToUpper(extension, sizeof(extension));
    return extension;
}

} // namespace

QVFileSystem::QVFileSystem() {
    // These go first so that ".LIB" takes slot 0, the slot OpenLibrary falls back on when no
    // extension matches.
    for (const char* extension : {".LIB", ".CHR", ".VDL", ".PBS"}) {
        RegisterLoadFunction(extension, ArchiveLoader::Open, ArchiveLoader::Size,
                             ArchiveLoader::Read, ArchiveLoader::Close, ArchiveLoader::Count,
                             ArchiveLoader::Name);
    }
    RegisterLoadFunction(".ZIP", ZipLoader::Open, ZipLoader::Size, ZipLoader::Read,
                         ZipLoader::Close, ZipLoader::Count, ZipLoader::Name);
}

QVFileSystem::~QVFileSystem() {
    if (stream) {
        std::fclose(stream);
    }
}

void QVFileSystem::InitPath(const std::string& path) {
    char drive[3] = {};
    char folder[256] = {};
    QV.string.SplitPath(path.c_str(), drive, sizeof(drive), folder, sizeof(folder), nullptr, 0,
                        nullptr, 0);
    // Drive letters count from 1, as 'A' is 65: "c:" becomes 'C', 67 - 64 = 3, the same number as
    // kCurrentDrive.
    startDrive_ =
        drive[0] ? std::toupper(static_cast<unsigned char>(drive[0])) - 64 : kCurrentDrive;
    std::string start = folder[0] ? folder : CurrentFolder();
    // Resolve adds its own "/" between folder and name, so the stored folder drops a trailing
    // separator.
    if (!start.empty() && (start.back() == '\\' || start.back() == '/')) {
        start.pop_back();
    }
    CopyText(startFolder_, sizeof(startFolder_), start);
    SetUserPath();
    if (QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_INFO, "Start Path = %s", startFolder_);
        QV.LogMessage(QV_LOG_INFO, "User Path = %s", userFolder_);
    }
}

void QVFileSystem::SetUserPath() {
    userDrive_ = kCurrentDrive;
    CopyText(userFolder_, sizeof(userFolder_), CurrentFolder());
}

void QVFileSystem::GoStartPath() {
    ChangeDir(startFolder_);
    if (QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_INFO, "Start Switched path = %s", currentFolder_.c_str());
    }
}

void QVFileSystem::GoUserPath() {
    ChangeDir(userFolder_);
    if (QV.settings.verboseLog) {
        QV.LogMessage(QV_LOG_INFO, "User Switched path = %s", currentFolder_.c_str());
    }
}

void QVFileSystem::ChangeDir(const std::string& name) {
    if (name.empty()) {
        return;
    }
    // The error_code overloads report a failure through this variable instead of throwing, so a
    // bad path simply leaves currentFolder_ as it was.
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::absolute(plat::ResolvePath(Resolve(name)), error);
    if (!error && std::filesystem::is_directory(folder, error)) {
        // Normalizing removes "." and ".." steps, so repeated relative changes do not pile up:
        // "/game/../maps/" becomes "/maps/" and then "/maps". The size test keeps the root "/"
        // from turning into an empty string, which would mean that no folder is set.
        currentFolder_ = folder.lexically_normal().string();
        if (currentFolder_.size() > 1 && currentFolder_.back() == '/') {
            currentFolder_.pop_back();
        }
    }
}

std::string QVFileSystem::Resolve(const std::string& name) const {
    // A leading slash of either kind or a colon in second place ("C:...") counts as absolute, and
    // such names are returned untouched.
    const bool absolute =
        !name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'));
    if (currentFolder_.empty() || absolute) {
        return name;
    }
    return currentFolder_ + "/" + name;
}

void QVFileSystem::MakeDir(const std::string& name) {
    plat::CreateFolder(name);
}

// Tests by opening for reading, so a file that cannot be opened counts as absent. It looks on disk
// only, even while a library is open.
bool QVFileSystem::FileExists(const std::string& name) const {
    FILE* file = plat::OpenFile(Resolve(name), "rb");
    if (file) {
        std::fclose(file);
    }
    return file != nullptr;
}

bool QVFileSystem::RegisterLoadFunction(const char* extension, QVLoaderOpen open, QVLoaderSize size,
                                        QVLoaderRead read, QVLoaderClose close, QVLoaderCount count,
                                        QVLoaderName name) {
    // A null extension registers as an empty one, which is what UpperExtension gives for a library
    // name without an extension.
    const std::string text = extension ? extension : "";
    // Four characters, dot included, plus the terminator fill the five bytes of
    // LoaderEntry::extension.
    if (text.size() > 4) {
        QV.LogMessage(QV_LOG_ERROR, "Loader extension %s is longer than four characters",
                      text.c_str());
        return false;
    }
    LoaderEntry& slot = loaders_[loaderCount_];
    CopyText(slot.extension, sizeof(slot.extension), text);
    QV.string.ToUpper(slot.extension, sizeof(slot.extension));
    slot.open = open;
    slot.size = size;
    slot.read = read;
    slot.close = close;
    slot.count = count;
    slot.name = name;
    // The array has kMaxLoaders + 1 slots, so holding the count at 63 keeps the next write index
    // inside it.
    loaderCount_ = std::min(loaderCount_ + 1, kMaxLoaders);
    return true;
}

bool QVFileSystem::OpenLibrary(const std::string& name) {
    const std::string extension = UpperExtension(name);
    int32_t chosen = 0;
    // The search runs on after a match, so the latest registration of an extension wins;
    // registering ".ZIP" again takes over from the built-in loader.
    for (int32_t i = 0; i < loaderCount_; ++i) {
        if (extension == loaders_[i].extension) {
            chosen = i;
        }
    }
    currentLoader_ = chosen;
    currentLibrary_ = name;
    const bool opened = loaders_[chosen].open(name);
    libraryOpen_ = 1;
    return opened;
}

void QVFileSystem::CloseLibrary() {
    libraryOpen_ = 0;
    // currentLoader_ keeps its value after closing, so later queries still go to the same loader.
    CurrentLoader().close();
}

int32_t QVFileSystem::GetFileSize(const std::string& name) const {
    return CurrentLoader().size(name);
}

int32_t QVFileSystem::GetNumFiles() const {
    return CurrentLoader().count();
}

void QVFileSystem::GetFileName(int32_t index, std::string& out) const {
    CurrentLoader().name(index, out);
}

// Without an open stream the bytes are dropped silently, so the writers may be called when no
// output is open.
void QVFileSystem::WriteBytes(const void* bytes, size_t count) {
    if (stream) {
        std::fwrite(bytes, 1, count, stream);
    }
}

void QVFileSystem::Write_byte(uint8_t value) {
    WriteBytes(&value, 1);
}

void QVFileSystem::Write_word(int16_t value) {
    // Shifting an unsigned copy gives the same byte order on every host: -2 is 0xFFFE and is
    // written as FE FF.
    const auto bits = static_cast<uint16_t>(value);
    const unsigned char bytes[2] = {static_cast<unsigned char>(bits),
                                    static_cast<unsigned char>(bits >> 8)};
    WriteBytes(bytes, 2);
}

void QVFileSystem::Write_dword(int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
        static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
    WriteBytes(bytes, 4);
}

void QVFileSystem::Write_float(float value) {
    int32_t bits = 0;
    // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and is written
    // as 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    Write_dword(bits);
}

// Writes the terminator too, and a null text as a single zero byte. StringLength counts the same
// way ("AB" is 3), so it can be used to work out chunk lengths; the two must change together.
void QVFileSystem::Write_string(const char* text) {
    if (!text || !*text) {
        Write_byte(0);
        return;
    }
    WriteBytes(text, std::strlen(text) + 1);
}

void QVFileSystem::WriteChunk(uint16_t id, int32_t length) {
    Write_word(static_cast<int16_t>(id));
    // The caller passes the payload length alone; 2 bytes of id and 4 of length are added here, so
    // 10 is stored as 16. The unsigned sum avoids signed overflow.
    Write_dword(static_cast<int32_t>(static_cast<uint32_t>(length) + 6u));
}

int32_t QVFileSystem::StringLength(const char* text) const {
    return text ? static_cast<int32_t>(std::strlen(text)) + 1 : 1;
}

bool QVFileSystem::CopyFileA(const std::string& source, const std::string& destination) {
    // The source is opened before the destination, because "wb" empties an existing file and a
    // missing source must not cost the old copy.
    const std::unique_ptr<FILE, int (*)(FILE*)> in(plat::OpenFile(Resolve(source), "rb"),
                                                   std::fclose);
    if (!in) {
        return false;
    }
    const std::unique_ptr<FILE, int (*)(FILE*)> out(plat::OpenFile(Resolve(destination), "wb"),
                                                    std::fclose);
    if (!out) {
        return false;
    }
    char block[16384];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof(block), in.get())) > 0) {
        if (std::fwrite(block, 1, got, out.get()) != got) {
            return false;
        }
    }
    // A zero from fread means either end of file or an error, hence ferror; fflush brings out
    // write errors still hidden in the buffer.
    return std::ferror(in.get()) == 0 && std::fflush(out.get()) == 0;
}

} // namespace Quorvane
