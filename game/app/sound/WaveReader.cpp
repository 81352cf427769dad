/*
 * Loads a whole wave file into memory and hands out its samples in sequence. Open parses the
 * header and sets the read position to the first sample; Read advances it until nothing is left,
 * and Rewind starts over.
 */
#include "game/app/sound/WaveReader.h"

#include "game/foundation/files/FileSearch.h"
#include "platform/mmsystem/RiffWave.h"

#include <algorithm>
#include <cstring>

// True only means that the file was loaded. One that is no wave leaves Format() null, which
// callers must check.
bool WaveReader::Open(const std::string& name) {
    Close();
    CWMemFile file;
    if (!LoadFoundFile(name, file)) {
        return false;
    }
    bytes_.resize(file.Size());
    bytes_.resize(file.Read(bytes_.data(), static_cast<uint32_t>(bytes_.size())));
    if (ReadFormat()) {
        Rewind();
    }
    return true;
}

bool WaveReader::ReadFormat() {
    const plat::WaveData wave = plat::ReadWave(bytes_.data(), bytes_.size());
    if (!wave.haveFormat) {
        return false;
    }
    format_ = std::make_unique<WAVEFORMATEX>(wave.format);
    hasData_ = wave.ok;
    dataOffset_ = wave.dataOffset;
    dataSize_ = wave.dataSize;
    return true;
}

bool WaveReader::Rewind() {
    if (!hasData_) {
        return false;
    }
    left_ = dataSize_;
    return true;
}

uint32_t WaveReader::Read(uint8_t* destination, uint32_t length) {
    const uint32_t count = std::min(length, left_);
    if (count == 0) {
        return 0;
    }
    // The difference is what was already read: of 1000 bytes with 400 left, the copy starts 600
    // bytes into the data.
    std::memcpy(destination, bytes_.data() + dataOffset_ + (dataSize_ - left_), count);
    left_ -= count;
    return count;
}

void WaveReader::Close() {
    bytes_.clear();
    format_.reset();
    dataOffset_ = 0;
    dataSize_ = 0;
    hasData_ = false;
    left_ = 0;
}
