/*
 * Seals and unseals byte blobs with AES-256-GCM. Both directions go through Start, which loads the
 * user's key afresh for each call, sets the nonce and feeds in the entropy; the caller then
 * enciphers or deciphers and computes the tag. Results are malloc buffers that pass to the caller,
 * and failures return FALSE with the reason in the last error.
 */
#include "platform/protect/DataProtection.h"

#include "platform/crypt/WinCrypt.h"
#include "platform/protect/ProtectionKey.h"

#include <nettle/gcm.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// A sealed blob: magic, nonce, the data enciphered, the authentication tag.
constexpr uint8_t kMagic[4] = {'V', 'X', 'P', '1'};
constexpr size_t kNonce = GCM_IV_SIZE;
constexpr size_t kTag = GCM_DIGEST_SIZE;
// 4 bytes of magic, 12 of nonce and 16 of tag make 32, so 100 bytes of data seal to 132.
constexpr size_t kOverhead = sizeof kMagic + kNonce + kTag;

// Guards keyFileOverride, which any thread may set while another is resolving the path.
std::mutex keyFileLock;
std::string keyFileOverride;

BOOL Fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

// Entropy goes in as additional authenticated data: it isn't stored in the blob but changes the
// tag, so unsealing with other entropy fails there. GCM needs this order: key, nonce, additional
// data, then the text.
bool Start(gcm_aes256_ctx& context, const uint8_t* nonce, const DATA_BLOB* entropy) {
    const auto key = plat::LoadProtectionKey(plat::ProtectionKeyFile());
    if (!key)
        return false;
    gcm_aes256_set_key(&context, key->data());
    gcm_aes256_set_iv(&context, kNonce, nonce);
    if (entropy && entropy->cbData)
        gcm_aes256_update(&context, entropy->cbData, entropy->pbData);
    return true;
}

// An empty blob still gets one byte, so a null result can only mean that memory ran out.
BYTE* Allocate(size_t size) {
    return static_cast<BYTE*>(std::malloc(size ? size : 1));
}

} // namespace

BOOL CryptProtectData(const DATA_BLOB* in, const wchar_t*, const DATA_BLOB* entropy, void*, void*,
                      DWORD, DATA_BLOB* out) {
    // The upper limit keeps cbData + kOverhead within the 32-bit length stored in the output.
    if (!in || !out || (in->cbData && !in->pbData) || in->cbData > 0xFFFFFFFFu - kOverhead)
        return Fail(ERROR_INVALID_PARAMETER);
    uint8_t nonce[kNonce];
    gcm_aes256_ctx context;
    if (!plat::RandomBytes(nonce, sizeof nonce) || !Start(context, nonce, entropy))
        return Fail(NTE_BAD_KEYSET);
    BYTE* sealed = Allocate(in->cbData + kOverhead);
    if (!sealed)
        return Fail(NTE_BAD_LEN);
    std::memcpy(sealed, kMagic, sizeof kMagic);
    std::memcpy(sealed + sizeof kMagic, nonce, kNonce);
    BYTE* body = sealed + sizeof kMagic + kNonce;
    gcm_aes256_encrypt(&context, in->cbData, body, in->pbData);
    gcm_aes256_digest(&context, kTag, body + in->cbData);
    out->pbData = sealed;
    out->cbData = static_cast<DWORD>(in->cbData + kOverhead);
    return TRUE;
}

BOOL CryptUnprotectData(const DATA_BLOB* in, wchar_t** description, const DATA_BLOB* entropy, void*,
                        void*, DWORD, DATA_BLOB* out) {
    if (description)
        *description = nullptr;
    if (!in || !out || !in->pbData || in->cbData < kOverhead ||
        std::memcmp(in->pbData, kMagic, sizeof kMagic) != 0)
        return Fail(NTE_BAD_DATA);
    gcm_aes256_ctx context;
    if (!Start(context, in->pbData + sizeof kMagic, entropy))
        return Fail(NTE_BAD_KEYSET);
    const size_t size = in->cbData - kOverhead;
    const BYTE* body = in->pbData + sizeof kMagic + kNonce;
    BYTE* plain = Allocate(size);
    if (!plain)
        return Fail(NTE_BAD_LEN);
    gcm_aes256_decrypt(&context, size, plain, body);
    uint8_t tag[kTag];
    gcm_aes256_digest(&context, kTag, tag);
    // The tag is known only once everything is deciphered, so the text is wiped and freed on a
    // mismatch and `out` stays untouched.
    if (std::memcmp(tag, body + size, kTag) != 0) {
        std::memset(plain, 0, size);
        std::free(plain);
        return Fail(NTE_BAD_DATA);
    }
    out->pbData = plain;
    out->cbData = static_cast<DWORD>(size);
    return TRUE;
}

void* LocalFree(void* memory) {
    std::free(memory);
    return nullptr;
}

namespace plat {

std::string ProtectionKeyFile() {
    {
        std::lock_guard guard(keyFileLock);
        if (!keyFileOverride.empty())
            return keyFileOverride;
    }
    // A relative XDG_DATA_HOME is ignored and HOME is tried instead. With neither usable the path
    // is empty, which LoadProtectionKey answers with no key.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
        return std::string(data) + "/vuxkt/protect.key";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/vuxkt/protect.key";
    return std::string();
}

void SetProtectionKeyFile(const std::string& path) {
    std::lock_guard guard(keyFileLock);
    keyFileOverride = path;
}

} // namespace plat
