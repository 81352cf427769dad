// A replacing file whose stream takes a fixed number of bytes and then fails,
// as on a full disk.
#pragma once
#include "game/foundation/files/CWReplacingFile.h"

class FullDiskFile : public CWReplacingFile {
public:
    explicit FullDiskFile(uint32_t budget) : budget_(budget) {}

protected:
    bool WriteBytes(const void* bytes, uint32_t count) override {
        if (count > budget_)
            return false;
        budget_ -= count;
        return CWReplacingFile::WriteBytes(bytes, count);
    }

private:
    uint32_t budget_;
};
