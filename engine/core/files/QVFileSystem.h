// The engine's file system: the start and user folders, the loaders that read
// files out of containers by extension (library archives, zip files, the
// host's packages), the one open library, small writers for the chunked
// formats, a whole-file copy and the zip writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Quorvane {

using QVLoaderOpen = bool (*)(const std::string& libraryName);
using QVLoaderSize = int32_t (*)(const std::string& name);
// The whole file in a buffer from the standard allocator (the caller frees it),
// or null when absent.
using QVLoaderRead = void* (*)(const std::string& name);
using QVLoaderClose = void (*)();
using QVLoaderCount = int32_t (*)();
using QVLoaderName = void (*)(int32_t index, std::string& out);

// One entry of an open library archive.
struct QV_ARCHIVE_NODE {
    char name[120]; // upper case
    int32_t offset; // file position of the data
    int32_t length;
    int16_t reserved;
};

class QVFileSystem {
public:
    static constexpr int32_t kMaxLoaders = 63;

    struct LoaderEntry {
        char extension[5]; // with its dot, upper case
        QVLoaderSize size;
        QVLoaderRead read;
        QVLoaderOpen open;
        QVLoaderClose close;
        QVLoaderCount count;
        QVLoaderName name;
    };

    // Registers the archive loader for ".LIB", ".CHR", ".VDL" and ".PBS" and
    // the zip loader for ".ZIP".
    QVFileSystem();
    QVFileSystem(const QVFileSystem&) = delete;
    QVFileSystem& operator=(const QVFileSystem&) = delete;
    ~QVFileSystem();

    // Folders. The start folder is the program's, the user folder the current
    // one at start-up.
    void InitPath(const std::string& path);
    void SetUserPath();
    void GoStartPath();
    void GoUserPath();
    // Sets the engine's current folder (relative names go from the current
    // one); the process's own folder is left alone. A folder that does not
    // exist changes nothing.
    void ChangeDir(const std::string& name);
    // The name as engine opens see it: relative names below the current
    // folder, once one is set.
    std::string Resolve(const std::string& name) const;
    const std::string& GetCurrentFolder() const { return currentFolder_; }
    // Puts back a folder read with GetCurrentFolder (empty: the process's).
    void SetCurrentFolder(const std::string& folder) { currentFolder_ = folder; }
    void MakeDir(const std::string& name);
    // Put before every name the zip loader looks up.
    void ChangeLibraryDir(const std::string& name) { libraryFolder_ = name; }
    const std::string& GetLibraryDir() const { return libraryFolder_; }
    bool FileExists(const std::string& name) const;
    const char* GetStartPath() const { return startFolder_; }
    int32_t GetStartDrive() const { return startDrive_; }
    const char* GetUserPath() const { return userFolder_; }

    // Loaders. An extension longer than four characters is refused.
    bool RegisterLoadFunction(const char* extension, QVLoaderOpen open, QVLoaderSize size,
                              QVLoaderRead read, QVLoaderClose close, QVLoaderCount count,
                              QVLoaderName name);
    // Chooses the loader by the name's extension (the ".LIB" archive loader
    // when none matches) and opens the library with it. While it is open every
    // QVFile comes out of it, even when the open failed; the result tells
    // whether the loader could open it.
    bool OpenLibrary(const std::string& name);
    void CloseLibrary();
    bool IsLibraryOpen() const { return libraryOpen_ != 0; }
    const LoaderEntry& CurrentLoader() const { return loaders_[currentLoader_]; }
    const std::string& GetCurrentLibrary() const { return currentLibrary_; }
    int32_t GetFileSize(const std::string& name) const;
    int32_t GetNumFiles() const;
    void GetFileName(int32_t index, std::string& out) const;

    // The library archive loader.
    bool LibraryOpen(const std::string& name);
    int32_t LibraryFileSize(const std::string& name) const;
    void* LibraryReadFile(const std::string& name);
    void LibraryClose();
    int32_t LibraryFileCount() const;
    void LibraryFileName(int32_t index, std::string& out) const;
    // The entry found by the last FindFile.
    bool FindFile(const std::string& name);
    bool WasFound() const { return found_ != 0; }
    int32_t GetEntryOffset() const { return entryOffset_; }
    int32_t GetEntryLength() const { return entryLength_; }

    // Archive passwords.
    int16_t passwordexists(const char* text) const;
    void setpassword(const char* text);
    int16_t checkpassword(const char* text);

    // Writers on the shared output stream, little-endian.
    void Write_byte(uint8_t value);
    void Write_word(int16_t value);
    void Write_dword(int32_t value);
    void Write_float(float value);
    void Write_string(const char* text);
    // A chunk header whose length counts its own 6 bytes.
    void WriteChunk(uint16_t id, int32_t length);
    int32_t StringLength(const char* text) const;
    // Copies a disk file whole; false when it could not be copied.
    bool CopyFileA(const std::string& source, const std::string& destination);

    // Zip archives written through minizip; one open at a time.
    int32_t QVZIP_CreateArchive(const std::string& name);
    void QVZIP_AddFile(const std::string& name);
    void QVZIP_CloseArchive();

    // The archive file while the archive loader reads it, and the output file
    // of the writers: savers open their output here and close it afterwards.
    FILE* stream = nullptr;

private:
    bool BuildFastLookup();
    void FreeFastLookup();
    bool ReadHeader();
    void build_file_list();
    void add_file_to_list(const char* name, int32_t offset, int32_t length);
    int16_t librand();
    void WriteBytes(const void* bytes, size_t count);

    std::vector<QV_ARCHIVE_NODE> lookup_;
    int16_t found_ = 0;
    int32_t entryLength_ = 0;
    int32_t entryOffset_ = 0;
    std::string libraryName_;
    std::string libraryFolder_;
    std::string currentFolder_;
    int32_t startDrive_ = 0;
    char startFolder_[256] = {};
    int32_t userDrive_ = 0;
    char userFolder_[256] = {};
    int32_t loaderCount_ = 0;
    LoaderEntry loaders_[kMaxLoaders + 1] = {};
    int32_t currentLoader_ = 0;
    int32_t libraryOpen_ = 0;
    std::string currentLibrary_;
    int32_t generator_ = 0;
    int32_t headerSeed_ = 0;
    char givenPassword_[16] = {};
    char storedPassword_[16] = {};
    int16_t entryFlag_ = 0;
    unsigned char header_[21] = {};
};

} // namespace Quorvane
