/*
 * Stores one remembered text in a small package and reads it back. Storing seals the text with the
 * Windows data protection call, writes it as hexadecimal in the first of two lines, builds the
 * package and narrows the file's permissions. Reading goes the other way: the package sum is
 * checked before a line is used, then the first line is unsealed. Failures on the way back end as
 * an empty text, which AccessLobbyDat reports as false.
 */
#include "game/foundation/env/LobbyLogin.h"

#include "game/foundation/env/StartupEnvironment.h"
#include "game/foundation/files/DataPackage.h"
#include "game/foundation/files/DiskFiles.h"
#include "game/foundation/files/PackageBuilder.h"
#include "game/foundation/system/FileUtils.h"
#include "game/foundation/tables/CsvFields.h"
#include "game/foundation/tables/TextLines.h"
#include "platform/protect/DataProtection.h"
#include "platform/win32/Path.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr const char* kEntryName = "Lobby.dat";
// A sealed line: this mark, then the sealed bytes as hexadecimal text.
constexpr const char* kSealedMark = "sealed:";
constexpr char kHex[] = "0123456789ABCDEF";

// Each byte becomes two digits, high half first: 63 is 3 * 16 + 15 and gives "3F". Hexadecimal
// keeps the sealed bytes free of commas and line ends, which would split the stored line. On
// failure the result is empty, not the plain text.
std::string Seal(const std::string& text) {
    DATA_BLOB in{static_cast<DWORD>(text.size()),
                 reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
    DATA_BLOB out{};
    if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        return std::string();
    std::string line = kSealedMark;
    for (DWORD i = 0; i < out.cbData; ++i) {
        line += kHex[out.pbData[i] >> 4];
        line += kHex[out.pbData[i] & 15];
    }
    // The system allocated the output buffer, so it is released here once its bytes are copied.
    LocalFree(out.pbData);
    return line;
}

// Takes only the digits that Seal writes; a lower-case letter gives -1, and Unseal then rejects
// the whole line.
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text of a sealed line; a line without the mark is taken as it is, one
// that does not unseal reads as empty.
std::string Unseal(const std::string& line) {
    if (!line.starts_with(kSealedMark))
        return line;
    const std::string hex = line.substr(std::string(kSealedMark).size());
    std::vector<BYTE> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexValue(hex[i]);
        const int low = HexValue(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::string();
        bytes.push_back(static_cast<BYTE>(high << 4 | low));
    }
    DATA_BLOB in{static_cast<DWORD>(bytes.size()), bytes.data()};
    DATA_BLOB out{};
    // The loop above skips an unpaired last digit, so an odd length is caught here. It is tested
    // first, so no output buffer has been allocated when it fails.
    if (hex.size() % 2 != 0 ||
        !CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
        return std::string();
    std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
    LocalFree(out.pbData);
    return text;
}

// The two lines of a package whose contents match its stored sum.
void ReadLines(const std::string& path, std::vector<std::string>& lines) {
    // On failure `lines` stays empty; AccessLobbyDat pads it to two afterwards.
    DataPackage package;
    if (!package.Open(path) || package.VerifySum(package.StoredSum()) != kSumGood)
        return;
    const PackageEntry* entry = package.FindEntry(kEntryName);
    uint8_t* bytes = entry ? package.ReadEntry(*entry, true) : nullptr;
    if (!bytes)
        return;
    CWMemFile file;
    file.Attach(bytes, entry->unpackedSize, false);
    std::string line;
    std::string field;
    for (int i = 0; i < 2; ++i) {
        ReadTextLine(line, file, false);
        lines.push_back(CsvGetField(line, ',', field, 1));
    }
    file.Close();
}

} // namespace

bool AccessLobbyDat(bool readMode, std::string& text) {
    const std::string path = UserDataFolder + "Lobby.dat";
    std::vector<std::string> lines;
    if (FileExists(path))
        ReadLines(path, lines);
    else if (readMode)
        return false;
    // Without a readable file both lines are empty here, so the indexing below holds. In store
    // mode a second line that was read stays as it was and is written back; only the first is
    // replaced.
    lines.resize(2);
    if (readMode) {
        text = Unseal(lines[0]);
        return !text.empty();
    }
    lines[0] = Seal(text);
    CWMemFile memory;
    for (const std::string& line : lines)
        WriteTextLine(line + ",", memory);
    const bool written = BuildPackage(path, kEntryName, {}, &memory);
    memory.Close();
    std::error_code error;
    // An error here makes the store report false even though the package was written.
    std::filesystem::permissions(
        plat::ResolvePath(path),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write, error);
    return written && !error;
}

void ForgetLobbyDat() {
    const std::string path = UserDataFolder + "Lobby.dat";
    if (FileExists(path))
        DeleteFileForced(path);
}
