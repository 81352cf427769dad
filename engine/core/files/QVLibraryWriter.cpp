/*
 * Builds library archives in memory in the layout that QVFileSystem's archive loader reads. Add
 * collects named entries, Bytes lays out the header and then each entry followed by its data, and
 * Save writes that result to disk. Names and the password are scrambled from the same seed that is
 * stored in the header, so any change to the layout or scrambling must be made in the loader too.
 */
#include "engine/core/files/QVLibraryWriter.h"

#include "engine/core/files/QVLibraryFormat.h"
#include "platform/win32/Path.h"

#include <cstdio>

namespace Quorvane {
namespace {

using namespace LibraryFormat;

void Append32(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(bits >> shift));
    }
}

// The text scrambled from a fresh generator, padded with zeros to `size`.
std::vector<uint8_t> Scramble(const std::string& text, int32_t seed, size_t size) {
    std::vector<uint8_t> out(size, 0);
    int32_t state = seed;
    for (size_t i = 0; i < text.size() && i < size; ++i) {
        // The sum wraps modulo 256, which the loader's subtraction reverses. Padding after the
        // text stays plain zero.
        out[i] = static_cast<uint8_t>(static_cast<uint8_t>(text[i]) + NextScramble(state));
    }
    return out;
}

} // namespace

QVLibraryWriter::QVLibraryWriter(uint8_t version, int32_t seed) : version_(version), seed_(seed) {}

bool QVLibraryWriter::Add(const std::string& name, const std::vector<uint8_t>& data) {
    // Version 4 has a 121-byte name field, but the loader keeps 119 characters, so longer names
    // are refused here rather than cut on reading.
    const size_t limit = version_ == kLongVersion ? kMaxNameLength : kShortNameSize;
    if (name.empty() || name.size() > limit) {
        return false;
    }
    entries_.push_back({name, data});
    return true;
}

std::vector<uint8_t> QVLibraryWriter::Bytes() const {
    std::vector<uint8_t> out{version_, 0};
    Append32(out, seed_);
    // An archive without a password stores blanks.
    const std::vector<uint8_t> password =
        Scramble(std::string(kPasswordSize, ' '), seed_, kPasswordSize);
    // This completes the header: 1 + 1 + 4 + 15 = 21 bytes, where the loader expects the first
    // entry.
    out.insert(out.end(), password.begin(), password.end());
    const bool longForm = version_ == kLongVersion;
    const size_t nameField = longForm ? kLongNameSize : kShortNameSize;
    for (const Entry& entry : entries_) {
        out.push_back(static_cast<uint8_t>(entry.name.size()));
        const std::vector<uint8_t> name = Scramble(entry.name, seed_, nameField);
        out.insert(out.end(), name.begin(), name.end());
        Append32(out, static_cast<int32_t>(entry.data.size()));
        out.insert(out.end(), entry.data.begin(), entry.data.end());
    }
    return out;
}

bool QVLibraryWriter::Save(const std::string& path) const {
    FILE* file = plat::OpenFile(path, "wb");
    if (!file) {
        return false;
    }
    const std::vector<uint8_t> bytes = Bytes();
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a failed write; its result also
    // reveals errors in flushing the last bytes.
    return std::fclose(file) == 0 && written;
}

} // namespace Quorvane
