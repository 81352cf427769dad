// The one archive every saved record goes through, in either direction: saved
// games, carried-over scenario state, campaign files and unit clones. Each
// record has a single serialize routine that calls Bytes, Key and Text; the
// archive knows whether they write or read, from which file version fields
// exist, and keeps the weighted sum that makes every file checkable.
//
// File framing: version (int32), high word of the sum (int32), time stamp
// (int32, summed), the records, low word of the sum (int32). Little-endian.
#pragma once
#include "game/foundation/files/CWFile.h"
#include "game/foundation/oob/OobKey.h"

#include <cstdint>
#include <string>

class SaveArchive {
public:
    static constexpr int32_t kVersion = 21;
    static constexpr int kMultiplierCount = 25;

    // Starts a file: storing writes the framing's head, loading reads it.
    // False (nothing else done) when the file cannot be opened, or when a
    // loaded file's head is cut short or names a version below 0 or above ours.
    bool Open(bool storing, CWFile* file, const std::string& path);
    // Ends the file: the sum's words are written or read and the file closed.
    // True when every byte was written (a replacing file then holds the new
    // contents) or, loading, every item read in full.
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }
    // Takes over an open file (a memory file for unit clones) without the
    // framing; the sum is kept but never checked. End lets go of it.
    void Begin(bool storing, CWFile& file, int32_t version);
    void End() { file_ = nullptr; }

    // One raw item of `size` bytes, read only from files of at least
    // `minVersion` (-1 counts as 0). A 4-byte item feeds the sum.
    void Bytes(void* data, uint32_t size, int32_t minVersion);
    void Int(int32_t& value, int32_t minVersion) { Bytes(&value, 4, minVersion); }
    // The seven key bytes; a loaded key's seventh byte is always 0.
    void Key(OobKey& key);
    // A length (a summed int32) and the characters, without terminator.
    void Text(std::string& text, int32_t minVersion);

    // Records call this on a broken bound; from then on nothing is read.
    void MarkFailed() { failed_ = true; }
    bool Failed() const { return failed_; }
    // Bytes a loaded file still holds after the current position.
    uint32_t BytesLeft() const;
    // After Close of a loaded file: every item read and the stored sum found.
    bool IsIntact() const { return !failed_ && storedSum == sum; }

    bool storing = false;
    bool carryOver = false;
    int32_t version = kVersion;
    int64_t sum = 0;
    int32_t sumIndex = 0;
    int64_t storedSum = 0;
    // Seconds for the time stamp; tests hold it still.
    int64_t (*clock)() = nullptr;

private:
    bool ReadHead();
    void WriteWord(int32_t word);
    bool ReadWord(int32_t& word);
    void AddToSum(int32_t value);
    void WrapSumIndex();

    CWFile* file_ = nullptr;
    uint32_t sumSlot_ = 0;
    // The loaded file's size, taken once at Open.
    uint32_t size_ = 0;
    bool failed_ = false;
};

// The process's archive: only one is open at a time, on the main thread.
SaveArchive& TheSaveArchive();
