// The engine's input file: the whole file read into memory at open, out of the
// open library or from disk, then served by stdio-like reads and the chunk
// headers of the engine's chunked formats. While the level-data check is on,
// the reads also feed a weighted running sum.
#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

struct QV_CHUNKHEADER {
    int32_t start;  // position of the chunk's header
    int32_t end;    // start + length
    int32_t length; // as stored, counting the 6-byte header
    uint16_t id;
};

// The level-data check, one set for the whole process.
struct QVLevelCheck {
    uint8_t mode;      // 0 = off
    int64_t sum;       // restarted by every open while the mode is on
    int32_t weight;    // index of the next weight, 0 .. 24
    int32_t checkHigh; // check words read from the data
    int32_t checkLow;
};

extern QVLevelCheck gLevelCheck;

class QVFile {
public:
    static constexpr int32_t kCheckWordRead = -1;

    QVFile() = default;
    QVFile(const QVFile&) = delete;
    QVFile& operator=(const QVFile&) = delete;

    // Reads the named file whole: out of the open library only, when one is
    // open, else from disk. Callers fclose a file before opening it again.
    bool fopen(const std::string& name);
    void fclose();
    // Copies up to size × count bytes and returns how many it copied. A size
    // of -1 reads one 4-byte check word, which is never added to the sum.
    int32_t fread(void* destination, int32_t size, int32_t count);
    // The next byte; 0 at the end, without moving.
    unsigned char fgetc();
    int32_t ftell() const { return position_; }
    // Origin 0 from the start, 1 from the position, 2 from the end; the
    // position stays within the data.
    void fseek(int32_t offset, int32_t origin);
    // One line without its line end; at most count - 1 characters.
    void fgets(char* buffer, int32_t count);
    bool eof() const { return position_ == size_; }
    // With a header: reads the chunk's id and length. Without: reads the high
    // check word.
    void BeginChunk(QV_CHUNKHEADER* header);
    // With a header: skips to the chunk's end. Without: reads the low check word.
    void EndChunk(QV_CHUNKHEADER* header);
    int16_t Read_word();
    // A zero-terminated text of at most 255 characters, in one buffer shared by
    // every file and overwritten by the next call.
    const char* Read_string();

    int32_t GetSize() const { return size_; }
    const unsigned char* GetBuffer() const { return buffer_; }

private:
    bool OpenFromLibrary(const std::string& name);
    bool OpenFromDisk(const std::string& name);
    void Feed(const unsigned char* bytes, int32_t copied, int32_t elementSize);
    void Seek(int64_t position);
    int32_t ReadCheckWord();

    unsigned char* current_ = nullptr;
    unsigned char* buffer_ = nullptr;
    int32_t position_ = 0;
    int32_t size_ = 0;
};

} // namespace Quorvane
