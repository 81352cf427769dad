/*
 * Transforms whole package images with the Windows CryptoAPI or with a table-driven XOR.
 * ScramblePackageImage chooses between them; for the cipher it works through CryptBuffer, which
 * derives a key from the phrase for each call. The provider and key handles are shared by the
 * whole file without a lock, so calls must not overlap.
 */
#include "game/foundation/files/PackageCipher.h"

#include "game/foundation/files/PackageConstants.h"
#include "game/foundation/log/GameLog.h"
#include "platform/crypt/WinCrypt.h"

#include <cstdlib>
#include <cstring>

const char* const kDefaultPackagePassPhrase = "KelDun7346#(%&";
std::string PackagePassPhrase = kDefaultPackagePassPhrase;

namespace {

constexpr const char* kContainer = "VUXKT";
constexpr uint32_t kCipherBlock = 8;

HCRYPTPROV cryptProvider = 0;
HCRYPTKEY cryptKey = 0;

uint32_t LogError(const char* format) {
    // The error code is read first, since logging may make platform calls that overwrite it.
    const uint32_t error = GetLastError();
    Log(format, error);
    return error;
}

uint32_t AcquireContext() {
    if (cryptProvider)
        return 0;
    if (CryptAcquireContextA(&cryptProvider, kContainer, MS_DEF_PROV_A, PROV_RSA_FULL, 0))
        return 0;
    // Only a container that is missing or cannot be opened leads on to creating one; other errors
    // are returned at once.
    if (GetLastError() != NTE_BAD_KEYSET)
        return LogError("load error6 %u");
    if (CryptAcquireContextA(&cryptProvider, kContainer, MS_DEF_PROV_A, PROV_RSA_FULL,
                             CRYPT_NEWKEYSET))
        return 0;
    return LogError("load error5 %u");
}

void DropKey() {
    if (cryptKey)
        CryptDestroyKey(cryptKey);
    cryptKey = 0;
}

} // namespace

uint32_t DeriveCryptKey(const std::string& phrase) {
    if (const uint32_t error = AcquireContext())
        return error;
    HCRYPTHASH hash = 0;
    if (!CryptCreateHash(cryptProvider, CALG_MD5, 0, 0, &hash))
        return LogError("load error7 %u");
    uint32_t error = 0;
    // The previous key is dropped only once the phrase is hashed, just before its handle is
    // overwritten; the hash is destroyed on both paths.
    if (!CryptHashData(hash, reinterpret_cast<const BYTE*>(phrase.data()),
                       static_cast<DWORD>(phrase.size()), 0))
        error = LogError("load error8 %u");
    else if (DropKey(); !CryptDeriveKey(cryptProvider, CALG_RC2, hash, 0, &cryptKey))
        error = LogError("load error9 %u");
    CryptDestroyHash(hash);
    return error;
}

void ReleaseCryptKey() {
    // The key goes before the provider that it belongs to, and zeroed handles make a second call
    // harmless.
    DropKey();
    if (cryptProvider)
        CryptReleaseContext(cryptProvider, 0);
    cryptProvider = 0;
}

uint32_t CryptBuffer(uint32_t& length, const std::string& phrase, uint8_t* data, bool encrypt,
                     uint32_t capacity) {
    ReleaseCryptKey();
    DeriveCryptKey(phrase);
    DWORD size = length;
    const BOOL done = encrypt ? CryptEncrypt(cryptKey, 0, TRUE, 0, data, &size, capacity)
                              : CryptDecrypt(cryptKey, 0, TRUE, 0, data, &size);
    if (!done)
        return LogError(encrypt ? "load error2 %u" : "load error3 %u");
    ReleaseCryptKey();
    length = size;
    return 0;
}

// Walks the 50-byte table with a stride that grows after each pass: indexes 0, 1, 2 to 49, then 0,
// 2, 4 to 48, then 1, 4, 7 and so on. After stride 10 it returns to 1, but starting from index 9.
void ScrambleBytes(uint8_t* data, uint32_t size) {
    uint32_t index = 0;
    uint32_t stride = 1;
    for (uint32_t i = 0; i < size; ++i) {
        if (index >= package::kScramblerTable.size()) {
            index = stride - 1;
            if (++stride > 10)
                stride = 1;
        }
        const uint8_t t = package::kScramblerTable[index];
        index += stride;
        data[i] ^= t ? t : 0x80;
    }
}

bool ScramblePackageImage(CWMemFile& image, bool cipher, bool encrypt) {
    uint32_t length = image.Size();
    if (!cipher) {
        uint8_t* bytes = image.Detach();
        ScrambleBytes(bytes, length);
        image.Attach(bytes, length, false);
        return true;
    }
    // Padding adds 1 to 8 bytes, so 13 bytes become 16 and 16 become 24. The test below catches a
    // sum that wraps past 32 bits.
    const uint32_t capacity = encrypt ? length + kCipherBlock : length;
    if (capacity < length)
        return false;
    uint8_t* bytes = static_cast<uint8_t*>(std::malloc(capacity ? capacity : 1));
    if (!bytes)
        return false;
    if (length)
        std::memcpy(bytes, image.Data(), length);
    // The cipher runs on a copy, so a failure leaves the image as it was.
    if (CryptBuffer(length, PackagePassPhrase, bytes, encrypt, capacity) != 0) {
        std::free(bytes);
        return false;
    }
    image.Close();
    image.Attach(bytes, length, false);
    return true;
}
