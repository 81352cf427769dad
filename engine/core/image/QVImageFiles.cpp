/*
 * Carries whole pictures between files, memory and engine blocks, reporting failure through the
 * return value. A file that OpenPicture opens stays open for its caller to close.
 */
#include "engine/core/image/QVImageFiles.h"

#include "engine/core/QVEngine.h"
#include "platform/win32/Path.h"

#include <cstdio>
#include <cstring>
#include <limits>

namespace Quorvane::image {

bool OpenPicture(const char* name, QVFile& file) {
    if (!name || !file.fopen(name)) {
        return false;
    }
    if (file.GetSize() == 0) {
        file.fclose();
        return false;
    }
    return true;
}

void* ToEngineBlock(const void* data, size_t bytes) {
    // The allocator takes a signed 32-bit count, which a larger size would not survive in the cast
    // below.
    if (bytes > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        QV.LogMessage(QV_LOG_FATAL, "%s", kAllocationFailureText);
        return nullptr;
    }
    void* block = QV.malloc(static_cast<int32_t>(bytes));
    if (block && bytes) {
        std::memcpy(block, data, bytes);
    }
    return block;
}

bool WritePicture(const char* name, const std::vector<uint8_t>& bytes) {
    FILE* file = name ? plat::OpenFile(QV.fileSystem.Resolve(name), "wb") : nullptr;
    if (!file) {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

} // namespace Quorvane::image
