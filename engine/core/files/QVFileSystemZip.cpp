// Zip files: the ".ZIP" loader that reads them as libraries and the writer
// that makes new archives of disk files.
#include "engine/core/QVEngine.h"
#include "engine/core/files/QVBuiltinLoaders.h"
#include "platform/win32/Files.h"
#include "platform/win32/Path.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>

namespace Quorvane {
namespace {

// The zip that the loader reads, remembered by ZipLoader::Open.
char gZipName[256] = {};
// The archive being written; one at a time for the process.
zipFile gWriting = nullptr;

struct UnzCloser {
    void operator()(unzFile zip) const { unzClose(zip); }
};
using UnzHandle = std::unique_ptr<void, UnzCloser>;

UnzHandle OpenZip() {
    if (!gZipName[0]) {
        return UnzHandle();
    }
    return UnzHandle(unzOpen(plat::ResolvePath(QV.fileSystem.Resolve(gZipName)).c_str()));
}

// Makes the entry of the library folder and `name` current, letters compared
// without regard to case.
bool Locate(unzFile zip, const std::string& name) {
    const std::string entry = QV.fileSystem.GetLibraryDir() + name;
    return unzLocateFile(zip, entry.c_str(), 2) == UNZ_OK;
}

// DOS date and time (date in the upper half) of the file's last change, in
// local time; 0 when the file cannot be found.
uint32_t FileDosTime(const std::string& name) {
    const std::optional<int64_t> modified =
        plat::FileModifiedTime(plat::ResolvePath(QV.fileSystem.Resolve(name)));
    if (!modified) {
        return 0;
    }
    const auto seconds = static_cast<time_t>(*modified);
    std::tm local{};
    if (!localtime_r(&seconds, &local) || local.tm_year < 80) {
        return 0;
    }
    const auto date =
        static_cast<uint32_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
    const auto time =
        static_cast<uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
    return date << 16 | time;
}

// Copies the open file into the current entry; false on a read or write error.
bool CopyIntoEntry(FILE* file) {
    std::unique_ptr<char[]> block(new char[16483]);
    for (;;) {
        const size_t got = std::fread(block.get(), 1, 16483, file);
        if (got > 0 &&
            zipWriteInFileInZip(gWriting, block.get(), static_cast<unsigned>(got)) != ZIP_OK) {
            return false;
        }
        if (got < 16483) {
            return std::feof(file) != 0;
        }
    }
}

} // namespace

namespace ZipLoader {

bool Open(const std::string& name) {
    FILE* file = plat::OpenFile(QV.fileSystem.Resolve(name), "rb");
    if (!file) {
        return false;
    }
    std::fclose(file);
    std::strncpy(gZipName, name.c_str(), sizeof(gZipName) - 1);
    return true;
}

int32_t Size(const std::string& name) {
    const UnzHandle zip = OpenZip();
    if (!zip || !Locate(zip.get(), name)) {
        return 0;
    }
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.uncompressed_size > static_cast<uLong>(std::numeric_limits<int32_t>::max())) {
        return 0;
    }
    return static_cast<int32_t>(info.uncompressed_size);
}

// The whole entry, checked against its CRC; null when it is absent, empty or
// could not be read whole.
void* Read(const std::string& name) {
    const int32_t size = Size(name);
    if (size == 0) {
        return nullptr;
    }
    const UnzHandle zip = OpenZip();
    if (!zip || !Locate(zip.get(), name) || unzOpenCurrentFile(zip.get()) != UNZ_OK) {
        return nullptr;
    }
    auto* data = static_cast<char*>(QV.malloc(size));
    int32_t total = 0;
    while (data && total < size) {
        const int got =
            unzReadCurrentFile(zip.get(), data + total, static_cast<unsigned>(size - total));
        if (got <= 0) {
            break;
        }
        total += got;
    }
    const bool intact = unzCloseCurrentFile(zip.get()) == UNZ_OK;
    if (total != size || !intact) {
        std::free(data);
        return nullptr;
    }
    return data;
}

void Close() {
    gZipName[0] = '\0';
}

int32_t Count() {
    const UnzHandle zip = OpenZip();
    unz_global_info info{};
    if (!zip || unzGetGlobalInfo(zip.get(), &info) != UNZ_OK) {
        return 0;
    }
    return static_cast<int32_t>(info.number_entry);
}

void Name(int32_t index, std::string& out) {
    const UnzHandle zip = OpenZip();
    if (!zip || unzGoToFirstFile(zip.get()) != UNZ_OK) {
        return;
    }
    for (int32_t i = 0; i < index && unzGoToNextFile(zip.get()) == UNZ_OK; ++i) {
    }
    char name[129] = {};
    unz_file_info info{};
    if (unzGetCurrentFileInfo(zip.get(), &info, name, sizeof(name), nullptr, 0, nullptr, 0) ==
        UNZ_OK) {
        out = name;
    }
}

} // namespace ZipLoader

int32_t QVFileSystem::QVZIP_CreateArchive(const std::string& name) {
    gWriting =
        zipOpen(plat::ResolvePath(QV.fileSystem.Resolve(name)).c_str(), APPEND_STATUS_CREATE);
    return gWriting ? 1 : 0;
}

void QVFileSystem::QVZIP_AddFile(const std::string& name) {
    if (!gWriting) {
        return;
    }
    zip_fileinfo info{};
    info.dosDate = FileDosTime(name);
    if (zipOpenNewFileInZip3(gWriting, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                             Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                             Z_DEFAULT_STRATEGY, nullptr, 0) != ZIP_OK) {
        return;
    }
    FILE* file = plat::OpenFile(QV.fileSystem.Resolve(name), "rb");
    if (!file) {
        return;
    }
    const bool copied = CopyIntoEntry(file);
    std::fclose(file);
    if (copied) {
        zipCloseFileInZip(gWriting);
    }
}

void QVFileSystem::QVZIP_CloseArchive() {
    if (gWriting) {
        zipClose(gWriting, nullptr);
        gWriting = nullptr;
    }
}

} // namespace Quorvane
