/*
 * Provides MD5 hashing and RC2 encryption in CBC mode behind Windows-style handle calls, with
 * nettle doing the arithmetic. A caller acquires a provider, creates a hash, feeds it data, then
 * reads the digest or derives a key that encrypts and decrypts buffers in place. Handles are
 * numbers that index one process-wide table, and the Crypt functions hold its mutex while they use
 * it. Reading the digest or deriving a key closes the hash to further data. A key carries its
 * chaining state from call to call until a final call ends the message.
 */
#include "platform/crypt/WinCrypt.h"

#include <nettle/arctwo.h>
#include <nettle/md5.h>

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace {

constexpr size_t kBlock = ARCTWO_BLOCK_SIZE;
// The base provider's default RC2 key: 40 bits of the hash followed by an
// 11-byte zero salt, with an effective key length of 40 bits.
constexpr size_t kKeyBytes = 5;
// The zero salt still counts: RC2 key expansion mixes in the key's whole length, so passing 5
// bytes instead of 16 would give different ciphertext at the same effective strength.
constexpr size_t kSaltBytes = 11;
constexpr unsigned kEffectiveBits = 40;

struct Hash {
    HCRYPTPROV provider = 0;
    md5_ctx context{};
    bool finished = false;
    uint8_t value[MD5_DIGEST_SIZE] = {};
};

// Encryption and decryption share this one chain, so a key can carry only one unfinished message,
// in one direction, at a time.
struct Key {
    arctwo_ctx context{};
    uint8_t chain[kBlock] = {}; // CBC state; zero at the start of each message
};

// Every handle of the process, under one lock.
struct Handles {
    std::mutex lock;
    // Starts at 1, so 0 is free to mean no handle. All three kinds draw from this counter, so a
    // hash handle does not match a key entry.
    uintptr_t next = 1;
    std::set<std::string> containers;
    std::unordered_map<uintptr_t, std::string> providers;
    std::unordered_map<uintptr_t, Hash> hashes;
    std::unordered_map<uintptr_t, Key> keys;
};

Handles& Table() {
    static Handles table;
    return table;
}

// Kept per thread and outside the lock. Successful calls leave it unchanged, so it is meaningful
// only right after a call returned FALSE.
thread_local DWORD lastError = 0;

BOOL Fail(DWORD code) {
    lastError = code;
    return FALSE;
}

// The digest is cached because md5_digest resets the context; a second run would return the hash
// of no data.
void Finish(Hash& hash) {
    if (!hash.finished) {
        md5_digest(&hash.context, sizeof hash.value, hash.value);
        hash.finished = true;
    }
}

// Accepts 1 to 8 trailing bytes that all hold their own count. A block ending in 3, 3, 3 passes
// with `padding` 3; one ending in 2, 3, 3 with the last byte 3 fails.
bool ValidPadding(const BYTE* block, DWORD& padding) {
    padding = block[kBlock - 1];
    if (padding == 0 || padding > kBlock)
        return false;
    for (DWORD i = 0; i < padding; ++i) {
        if (block[kBlock - 1 - i] != padding)
            return false;
    }
    return true;
}

} // namespace

DWORD GetLastError() {
    return lastError;
}

void SetLastError(DWORD code) {
    lastError = code;
}

BOOL CryptAcquireContextA(HCRYPTPROV* provider, const char* container, const char* providerName,
                          DWORD type, DWORD flags) {
    if (!provider)
        return Fail(ERROR_INVALID_PARAMETER);
    if (type != PROV_RSA_FULL)
        return Fail(NTE_PROV_TYPE_NOT_DEF);
    if (providerName && std::strcmp(providerName, MS_DEF_PROV_A) != 0)
        return Fail(NTE_KEYSET_NOT_DEF);
    if (flags & ~CRYPT_NEWKEYSET)
        return Fail(NTE_BAD_FLAGS);
    const std::string name = container ? container : "";
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    const bool exists = table.containers.count(name) != 0;
    if ((flags & CRYPT_NEWKEYSET) && exists)
        return Fail(NTE_EXISTS);
    if (!(flags & CRYPT_NEWKEYSET) && !exists)
        return Fail(NTE_BAD_KEYSET);
    // Does nothing when the container was already there. Releasing a provider leaves this entry,
    // so the name can be acquired again without flags.
    table.containers.insert(name);
    *provider = table.next++;
    table.providers[*provider] = name;
    return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    if (flags != 0)
        return Fail(NTE_BAD_FLAGS);
    // Drops the provider entry alone; hashes and keys created through it stay until their own
    // destroy calls.
    return table.providers.erase(provider) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags,
                     HCRYPTHASH* hash) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    if (!hash || !table.providers.count(provider))
        return Fail(ERROR_INVALID_HANDLE);
    if (algorithm != CALG_MD5)
        return Fail(NTE_BAD_ALGID);
    if (key != 0 || flags != 0)
        return Fail(NTE_BAD_FLAGS);
    *hash = table.next++;
    Hash& made = table.hashes[*hash];
    made.provider = provider;
    md5_init(&made.context);
    return TRUE;
}

BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD flags) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.hashes.find(hash);
    if (found == table.hashes.end())
        return Fail(ERROR_INVALID_HANDLE);
    if (flags != 0)
        return Fail(NTE_BAD_FLAGS);
    if (found->second.finished)
        return Fail(NTE_BAD_DATA);
    if (length && !data)
        return Fail(ERROR_INVALID_PARAMETER);
    md5_update(&found->second.context, length, data);
    return TRUE;
}

BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* length, DWORD flags) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.hashes.find(hash);
    if (found == table.hashes.end() || !length)
        return Fail(ERROR_INVALID_HANDLE);
    if (flags != 0)
        return Fail(NTE_BAD_FLAGS);
    if (param == HP_HASHSIZE) {
        const DWORD size = MD5_DIGEST_SIZE;
        if (data && *length < sizeof size)
            return Fail(ERROR_MORE_DATA);
        if (data)
            std::memcpy(data, &size, sizeof size);
        *length = sizeof size;
        return TRUE;
    }
    if (param != HP_HASHVAL)
        return Fail(NTE_BAD_TYPE);
    // Checked before Finish, so a caller whose buffer is too short can still add data to the hash.
    if (data && *length < MD5_DIGEST_SIZE) {
        *length = MD5_DIGEST_SIZE;
        return Fail(ERROR_MORE_DATA);
    }
    // Runs even when `data` is null: asking for just the length of the value also closes the hash.
    Finish(found->second);
    if (data)
        std::memcpy(data, found->second.value, MD5_DIGEST_SIZE);
    *length = MD5_DIGEST_SIZE;
    return TRUE;
}

BOOL CryptDestroyHash(HCRYPTHASH hash) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    return table.hashes.erase(hash) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL CryptDeriveKey(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTHASH hash, DWORD flags,
                    HCRYPTKEY* key) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.hashes.find(hash);
    if (!key || !table.providers.count(provider) || found == table.hashes.end())
        return Fail(ERROR_INVALID_HANDLE);
    if (algorithm != CALG_RC2)
        return Fail(NTE_BAD_ALGID);
    if (flags != 0)
        return Fail(NTE_BAD_FLAGS);
    // Closes the hash to new data, but it can derive more keys, each with its own handle and
    // chain.
    Finish(found->second);
    // Five digest bytes followed by eleven zeros make the 16-byte key.
    uint8_t material[kKeyBytes + kSaltBytes] = {};
    std::memcpy(material, found->second.value, kKeyBytes);
    *key = table.next++;
    arctwo_set_key_ekb(&table.keys[*key].context, sizeof material, material, kEffectiveBits);
    return TRUE;
}

BOOL CryptDestroyKey(HCRYPTKEY key) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    return table.keys.erase(key) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data,
                  DWORD* length, DWORD capacity) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.keys.find(key);
    if (found == table.keys.end() || !length)
        return Fail(ERROR_INVALID_HANDLE);
    if (hash != 0 || flags != 0)
        return Fail(NTE_BAD_FLAGS);
    const DWORD plain = *length;
    if (!final && plain % kBlock != 0)
        return Fail(NTE_BAD_DATA);
    // A final call adds at least one byte, so the padding can be told from data: 5 bytes become 8,
    // and 8 become 16.
    const DWORD padded = final ? (plain / kBlock + 1) * kBlock : plain;
    // Decided before the buffer or chain is touched, so the call can be repeated with more room.
    // Null `data` is a size query and succeeds.
    if (!data || padded > capacity) {
        *length = padded;
        return data ? Fail(ERROR_MORE_DATA) : TRUE;
    }
    std::memset(data + plain, static_cast<int>(padded - plain), padded - plain);
    Key& state = found->second;
    for (DWORD at = 0; at < padded; at += kBlock) {
        for (size_t i = 0; i < kBlock; ++i)
            data[at + i] ^= state.chain[i];
        arctwo_encrypt(&state.context, kBlock, data + at, data + at);
        std::memcpy(state.chain, data + at, kBlock);
    }
    if (final)
        std::memset(state.chain, 0, kBlock);
    *length = padded;
    return TRUE;
}

BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data,
                  DWORD* length) {
    Handles& table = Table();
    std::lock_guard guard(table.lock);
    auto found = table.keys.find(key);
    if (found == table.keys.end() || !length)
        return Fail(ERROR_INVALID_HANDLE);
    if (hash != 0 || flags != 0)
        return Fail(NTE_BAD_FLAGS);
    const DWORD size = *length;
    // A final call needs at least one block, since even an empty message was encrypted to a block
    // of padding.
    if (size % kBlock != 0 || (final && size == 0) || (size && !data))
        return Fail(NTE_BAD_DATA);
    Key& state = found->second;
    for (DWORD at = 0; at < size; at += kBlock) {
        // Decryption overwrites the buffer, so the ciphertext is saved first; it is the chain
        // value for the next block.
        uint8_t cipher[kBlock];
        std::memcpy(cipher, data + at, kBlock);
        arctwo_decrypt(&state.context, kBlock, data + at, data + at);
        for (size_t i = 0; i < kBlock; ++i)
            data[at + i] ^= state.chain[i];
        std::memcpy(state.chain, cipher, kBlock);
    }
    if (!final)
        return TRUE;
    // Reset before the padding check, so the key is ready for a new message even if that check
    // fails. By then the buffer already holds decrypted bytes.
    std::memset(state.chain, 0, kBlock);
    DWORD padding = 0;
    if (!ValidPadding(data + size - kBlock, padding))
        return Fail(NTE_BAD_DATA);
    *length = size - padding;
    return TRUE;
}
