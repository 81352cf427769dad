/*
 * Moves raw items between memory and one open file, in either direction, while keeping a weighted
 * sum of the four-byte ones. Open or Begin resets the state, records then go through Bytes, Key
 * and Text, and Close settles the sum's two halves and releases the file. A load must pass the
 * same items in the same order as the store did, because a summed item's weight depends on its
 * place. A failure is held in one flag that outlives Close, so callers can still ask for it.
 */
#include "game/scenario/save/SaveArchive.h"

#include "game/foundation/files/CWReplacingFile.h"
#include "game/foundation/log/GameLog.h"
#include "game/foundation/oob/OobSmallOps.h"

#include <algorithm>
#include <array>

namespace {

// The weights of the integrity sum and its start; every writer and reader of
// archive files uses these same values.
constexpr std::array<int32_t, SaveArchive::kMultiplierCount> kMultipliers = {
    0x3B9ACA07, 0x1F3D5B79, 0x2545F491, 0x6C8E9CF5, 0x0BADC0DE, 0x5851F42D, 0x4C957F2D,
    0x14057B7E, 0x2F8E3A61, 0x7FEB352D, 0x68E31DA4, 0x1B873593, 0x5BD1E995, 0x27D4EB2F,
    0x165667B1, 0x61C88647, 0x0FF51AFD, 0x45D9F3B7, 0x119DE1F3, 0x3C6EF372, 0x7A646E4D,
    0x2C1B3C6D, 0x297A2D39, 0x0E6546B6, 0x632BE5AB};
constexpr int64_t kSumSeed = 0x1D8E4E27C47D124FLL;

uint32_t LittleEndianWord(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

int32_t HighWord(int64_t value) {
    return static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
}

int32_t LowWord(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

// Both halves go through uint32_t first, since a negative low word would otherwise spread its sign
// over the high half: 1 and -1 give 0x00000001FFFFFFFF.
int64_t JoinWords(int32_t high, int32_t low) {
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32 |
                                static_cast<uint32_t>(low));
}

} // namespace

SaveArchive& TheSaveArchive() {
    static SaveArchive archive;
    return archive;
}

bool SaveArchive::Open(bool store, CWFile* file, const std::string& path) {
    sum = kSumSeed;
    sumIndex = 0;
    storedSum = 0;
    failed_ = false;
    storing = store;
    if (!file->Open(path, store ? "wb" : "rb"))
        return false;
    file_ = file;
    size_ = file->Size();
    if (!store)
        return ReadHead();
    version = kVersion;
    WriteWord(version);
    // The final sum is unknown until the last record, so this position is kept for Close to
    // overwrite the seed's half put here. WriteWord stays out of the sum; the stamp goes through
    // Int and becomes its first item.
    sumSlot_ = file_->Tell();
    WriteWord(HighWord(kSumSeed));
    int32_t stamp = LowWord((clock ? clock : CurrentTime64)());
    Int(stamp, 0);
    return true;
}

void SaveArchive::Begin(bool store, CWFile& file, int32_t fileVersion) {
    sum = kSumSeed;
    sumIndex = 0;
    storedSum = 0;
    failed_ = false;
    storing = store;
    version = store ? kVersion : fileVersion;
    file_ = &file;
    size_ = file.Size();
}

bool SaveArchive::ReadHead() {
    int32_t high = 0;
    if (!ReadWord(version) || !ReadWord(high) || version < 0 || version > kVersion) {
        Log("Saved file %s is damaged or from a later version", file_->Path().c_str());
        file_->Close();
        file_ = nullptr;
        return false;
    }
    // The low half is the file's last word and stays 0 until Close reads it.
    storedSum = JoinWords(high, 0);
    int32_t stamp = 0;
    Int(stamp, 0);
    return true;
}

bool SaveArchive::Close() {
    if (!file_)
        return false;
    if (storing) {
        WriteWord(LowWord(sum));
        const uint32_t end = file_->Tell();
        file_->Seek(sumSlot_);
        WriteWord(HighWord(sum));
        file_->Seek(end);
    } else {
        // This reads at the current position, so the records must have been read to their end for
        // the two sums to agree.
        int32_t low = 0;
        if (ReadWord(low))
            storedSum = JoinWords(HighWord(storedSum), low);
    }
    // A store that went wrong leaves the file it would have replaced.
    auto* replacing = dynamic_cast<CWReplacingFile*>(file_);
    if (storing && failed_ && replacing) {
        replacing->Abandon();
        file_ = nullptr;
        return false;
    }
    const bool closed = file_->Close() == 0;
    file_ = nullptr;
    return closed && !failed_;
}

void SaveArchive::Bytes(void* data, uint32_t size, int32_t minVersion) {
    if (!file_)
        return;
    WrapSumIndex();
    if (storing) {
        if (!file_->Write(data, size))
            failed_ = true;
    } else {
        // A field newer than the file leaves data and sum untouched. The test precedes the failure
        // checks, so skipping a field is no failure.
        if (version < (minVersion < 0 ? 0 : minVersion))
            return;
        if (failed_ || size > BytesLeft()) {
            failed_ = true;
            return;
        }
        if (file_->Read(data, size) != size) {
            failed_ = true;
            return;
        }
    }
    // Added after the transfer, so a load weighs the word found in the file.
    if (size == 4)
        AddToSum(static_cast<int32_t>(LittleEndianWord(static_cast<const uint8_t*>(data))));
}

// The seven bytes go around Bytes, so a key adds nothing to the sum. Loading reads the spare byte
// to stay in step with the file, then drops it.
void SaveArchive::Key(OobKey& key) {
    WrapSumIndex();
    uint8_t bytes[7] = {};
    if (storing) {
        std::copy(key.levels, key.levels + OobKey::LevelCount, bytes);
        bytes[6] = key.spare;
        if (file_ && !file_->Write(bytes, sizeof bytes))
            failed_ = true;
        return;
    }
    if (!file_ || failed_ || BytesLeft() < sizeof bytes ||
        file_->Read(bytes, sizeof bytes) != sizeof bytes) {
        failed_ = true;
        return;
    }
    std::copy(bytes, bytes + OobKey::LevelCount, key.levels);
    key.spare = 0;
}

// The characters go straight to the file, so a four-character text still adds one item to the sum,
// its length.
void SaveArchive::Text(std::string& text, int32_t minVersion) {
    int32_t length = static_cast<int32_t>(text.size());
    const bool present = storing || version >= (minVersion < 0 ? 0 : minVersion);
    Bytes(&length, 4, minVersion);
    if (!present || !file_)
        return;
    if (storing) {
        if (!file_->Write(text.data(), static_cast<uint32_t>(text.size())))
            failed_ = true;
        return;
    }
    // The length is checked before it sizes a string, and the caller's text is replaced after a
    // full read, so a failure keeps the old one.
    if (failed_ || length < 0 || static_cast<uint32_t>(length) > BytesLeft()) {
        failed_ = true;
        return;
    }
    std::string read(static_cast<size_t>(length), '\0');
    if (file_->Read(read.data(), static_cast<uint32_t>(length)) != static_cast<uint32_t>(length)) {
        failed_ = true;
        return;
    }
    text = std::move(read);
}

uint32_t SaveArchive::BytesLeft() const {
    if (!file_)
        return 0;
    const uint32_t position = file_->Tell();
    return position < size_ ? size_ - position : 0;
}

void SaveArchive::WriteWord(int32_t word) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                              static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 24)};
    if (!file_->Write(bytes, sizeof bytes))
        failed_ = true;
}

bool SaveArchive::ReadWord(int32_t& word) {
    uint8_t bytes[4] = {};
    if (BytesLeft() < sizeof bytes || file_->Read(bytes, sizeof bytes) != sizeof bytes) {
        failed_ = true;
        return false;
    }
    word = static_cast<int32_t>(LittleEndianWord(bytes));
    return true;
}

void SaveArchive::AddToSum(int32_t value) {
    // The product wraps at 32 bits, unsigned because signed overflow is undefined, and is
    // sign-extended into the 64-bit sum. With the first weight, 1000000007, a value of 3 gives
    // 3000000021, which adds -1294967275.
    const uint32_t product = static_cast<uint32_t>(kMultipliers[static_cast<size_t>(sumIndex)]) *
                             static_cast<uint32_t>(value);
    sum = static_cast<int64_t>(
        static_cast<uint64_t>(sum) +
        static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(product))));
    ++sumIndex;
}

// Runs ahead of an item, not after the increment: after 25 summed items the index rests at 25
// until the next item sets it to 0.
void SaveArchive::WrapSumIndex() {
    if (sumIndex >= kMultiplierCount)
        sumIndex = 0;
}
