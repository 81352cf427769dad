/*
 * Checks the CryptoAPI calls for key containers, MD5 hashes and RC2 encryption. Work starts from a
 * provider handle: a hash is created on it, fed with data, and either read out or turned into a
 * key, which then encrypts and decrypts in place. Failures are checked through GetLastError right
 * after the call, before another call can replace the code. The tests use different container
 * names, so they do not depend on each other's containers.
 */
#include "platform/crypt/WinCrypt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Opens the container if it exists and otherwise creates it, so a test works in both cases. The
// checks use EXPECT because ASSERT cannot be used in a function that returns a value. The caller
// releases the handle.
HCRYPTPROV AcquireOrCreate(const char* container) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, container, MS_DEF_PROV_A, PROV_RSA_FULL, 0)) {
        EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
        EXPECT_TRUE(CryptAcquireContextA(&provider, container, MS_DEF_PROV_A, PROV_RSA_FULL,
                                         CRYPT_NEWKEYSET));
    }
    return provider;
}

// Hashes the phrase with MD5 and derives the RC2 key from the digest. The hash is destroyed before
// the key is used, so the key has to stand on its own; the caller destroys it.
HCRYPTKEY KeyFromPhrase(HCRYPTPROV provider, const std::string& phrase) {
    HCRYPTHASH hash = 0;
    HCRYPTKEY key = 0;
    EXPECT_TRUE(CryptCreateHash(provider, CALG_MD5, 0, 0, &hash));
    EXPECT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>(phrase.data()),
                              static_cast<DWORD>(phrase.size()), 0));
    EXPECT_TRUE(CryptDeriveKey(provider, CALG_RC2, hash, 0, &key));
    EXPECT_TRUE(CryptDestroyHash(hash));
    return key;
}

TEST(WinCrypt, ContainerMustBeCreatedOnceBeforeItCanBeAcquired) {
    HCRYPTPROV provider = 0;
    EXPECT_FALSE(CryptAcquireContextA(&provider, "fresh-box", MS_DEF_PROV_A, PROV_RSA_FULL, 0));
    EXPECT_EQ(GetLastError(), NTE_BAD_KEYSET);
    ASSERT_TRUE(
        CryptAcquireContextA(&provider, "fresh-box", nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    // Creating is allowed once: a second CRYPT_NEWKEYSET reports NTE_EXISTS, while a plain acquire
    // now works. A provider name may be null but not an unknown one.
    HCRYPTPROV again = 0;
    EXPECT_FALSE(
        CryptAcquireContextA(&again, "fresh-box", nullptr, PROV_RSA_FULL, CRYPT_NEWKEYSET));
    EXPECT_EQ(GetLastError(), NTE_EXISTS);
    ASSERT_TRUE(CryptAcquireContextA(&again, "fresh-box", MS_DEF_PROV_A, PROV_RSA_FULL, 0));
    EXPECT_FALSE(CryptAcquireContextA(&again, "fresh-box", "Other Provider", PROV_RSA_FULL, 0));
    EXPECT_TRUE(CryptReleaseContext(provider, 0));
    // The handle is gone after the first release, so a second one is an error.
    EXPECT_FALSE(CryptReleaseContext(provider, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WinCrypt, Md5HashValueMatchesTheKnownDigest) {
    const HCRYPTPROV provider = AcquireOrCreate("hash-box");
    HCRYPTHASH hash = 0;
    ASSERT_TRUE(CryptCreateHash(provider, CALG_MD5, 0, 0, &hash));
    ASSERT_TRUE(CryptHashData(hash, reinterpret_cast<const BYTE*>("abc"), 3, 0));
    BYTE value[16];
    DWORD length = 4;
    EXPECT_FALSE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
    // The length goes in as the buffer size and comes out as the digest size, so it is set again
    // after the failed try with 4 bytes.
    length = sizeof value;
    ASSERT_TRUE(CryptGetHashParam(hash, HP_HASHVAL, value, &length, 0));
    const BYTE expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                               0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(std::memcmp(value, expected, 16), 0);
    CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
}

// Padding always adds 1 to 8 bytes, so a full block grows by another: 0 becomes 8, 7 becomes 8, 8
// becomes 16 and 100 becomes 104.
TEST(WinCrypt, Rc2RoundTripPadsToTheBlockAndNeedsRoomForIt) {
    const HCRYPTPROV provider = AcquireOrCreate("cipher-box");
    const HCRYPTKEY key = KeyFromPhrase(provider, "phrase one");
    for (DWORD size : {0u, 1u, 7u, 8u, 100u}) {
        std::vector<BYTE> plain(size);
        for (DWORD i = 0; i < size; ++i)
            plain[i] = static_cast<BYTE>(i * 7 + 1);
        std::vector<BYTE> data = plain;
        data.resize(size + 8);
        DWORD length = size;
        // A buffer of just the plain size is too small for every case. The call fails but reports
        // the length needed, so length has to be put back before the real call.
        EXPECT_FALSE(CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, size));
        EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);
        EXPECT_EQ(length, (size / 8 + 1) * 8);
        length = size;
        ASSERT_TRUE(CryptEncrypt(key, 0, TRUE, 0, data.data(), &length, size + 8));
        ASSERT_EQ(length, (size / 8 + 1) * 8);
        // Shorter inputs do not have eight plain bytes to compare.
        if (size >= 8) {
            EXPECT_NE(std::memcmp(data.data(), plain.data(), 8), 0);
        }
        ASSERT_TRUE(CryptDecrypt(key, 0, TRUE, 0, data.data(), &length));
        ASSERT_EQ(length, size);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), data.begin()));
    }
    CryptDestroyKey(key);
    CryptReleaseContext(provider, 0);
}

TEST(WinCrypt, AnotherPhraseOrALengthOffTheBlockIsRefused) {
    const HCRYPTPROV provider = AcquireOrCreate("cipher-box-2");
    const HCRYPTKEY right = KeyFromPhrase(provider, "right phrase");
    const HCRYPTKEY wrong = KeyFromPhrase(provider, "wrong phrase");
    std::vector<BYTE> data(64, 0x41);
    // 40 bytes are padded to 48, which fits the buffer of 64.
    DWORD length = 40;
    ASSERT_TRUE(CryptEncrypt(right, 0, TRUE, 0, data.data(), &length, 64));
    // Decryption works in place, so the wrong key gets its own copy.
    std::vector<BYTE> copy = data;
    DWORD copyLength = length;
    // A wrong key decodes to garbage whose padding almost never checks out.
    if (CryptDecrypt(wrong, 0, TRUE, 0, copy.data(), &copyLength)) {
        EXPECT_NE(std::memcmp(copy.data(), std::vector<BYTE>(40, 0x41).data(), 40), 0);
    }
    // 47 bytes are not a whole number of eight-byte blocks.
    DWORD odd = length - 1;
    EXPECT_FALSE(CryptDecrypt(right, 0, TRUE, 0, data.data(), &odd));
    EXPECT_EQ(GetLastError(), NTE_BAD_DATA);
    CryptDestroyKey(right);
    CryptDestroyKey(wrong);
    CryptReleaseContext(provider, 0);
}

} // namespace
