// A RIFF/WAVE file read whole, from a folder or from a data package entry as
// the content search found it: its format and its sample data, handed out in
// pieces from the start of the data.
#pragma once

#include "platform/mmsystem/WaveFormat.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WaveReader {
public:
    // Reads the file and its format; false when it cannot be read. A file
    // that is no wave file opens with no format.
    bool Open(const std::string& name);
    // Back to the first sample byte; false when the file has no samples.
    bool Rewind();
    // Copies up to `length` bytes of the samples left; returns how many.
    uint32_t Read(uint8_t* destination, uint32_t length);
    void Close();

    // Null when the file is no valid wave file; also given for a refused
    // format tag, so that callers can name it.
    const WAVEFORMATEX* Format() const { return format_.get(); }
    uint32_t DataSize() const { return dataSize_; }

private:
    bool ReadFormat();

    std::vector<uint8_t> bytes_;
    std::unique_ptr<WAVEFORMATEX> format_;
    size_t dataOffset_ = 0;
    uint32_t dataSize_ = 0;
    bool hasData_ = false;
    uint32_t left_ = 0;
};
