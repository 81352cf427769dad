/*
 * Checks sealing and unsealing of data with CryptProtectData and CryptUnprotectData under a key
 * file. Each test points the key file into its own temporary folder, and the first Seal creates
 * the file there along with its folder. The Seal and Unseal helpers turn the blob interface into
 * strings, copying each result before its buffer goes back through LocalFree.
 */
#include "platform/protect/DataProtection.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

class DataProtection : public ::testing::Test {
protected:
    void SetUp() override { plat::SetProtectionKeyFile(dir.path() + "/keys/user.key"); }
    void TearDown() override { plat::SetProtectionKeyFile(""); }

    // Returns an empty string on failure, which the tests read as a refusal. The const_cast is
    // there because DATA_BLOB holds a non-const pointer even for input.
    static std::string Seal(const std::string& text) {
        DATA_BLOB in{static_cast<DWORD>(text.size()),
                     reinterpret_cast<BYTE*>(const_cast<char*>(text.data()))};
        DATA_BLOB out{};
        if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
            return std::string();
        std::string sealed(reinterpret_cast<char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return sealed;
    }
    // The sealed text is taken by value to give a writable buffer; text is left alone when
    // unsealing fails.
    static bool Unseal(std::string sealed, std::string& text) {
        DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
        DATA_BLOB out{};
        if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out))
            return false;
        text.assign(reinterpret_cast<char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        return true;
    }

    TempDir dir;
};

TEST_F(DataProtection, SealsUnderAPrivateKeyFileAndUnsealsTheSameText) {
    const std::string sealed = Seal("lobby secret");
    ASSERT_FALSE(sealed.empty());
    EXPECT_EQ(sealed.find("lobby secret"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat((dir.path() + "/keys/user.key").c_str(), &info), 0);
    // The mask keeps just the permission bits: read and write for the owner, nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string text;
    ASSERT_TRUE(Unseal(sealed, text));
    EXPECT_EQ(text, "lobby secret");
    EXPECT_NE(Seal("lobby secret"), sealed); // a fresh nonce each time
}

TEST_F(DataProtection, AlteredShortOrForeignBlobsAreRefused) {
    const std::string sealed = Seal("abc");
    std::string text;
    // One flipped bit at the start, near the start or in the last byte must be enough for a
    // refusal.
    for (size_t at : {size_t{0}, size_t{5}, sealed.size() - 1}) {
        std::string bad = sealed;
        bad[at] ^= 1;
        EXPECT_FALSE(Unseal(bad, text)) << at;
    }
    EXPECT_FALSE(Unseal(sealed.substr(0, 20), text));
    // Another path means another key, so the intact blob no longer opens.
    plat::SetProtectionKeyFile(dir.path() + "/other/user.key");
    EXPECT_FALSE(Unseal(sealed, text));
}

TEST_F(DataProtection, KeyFileReadableByOthersIsRefused) {
    // This first call creates the key file whose mode is changed next.
    ASSERT_FALSE(Seal("x").empty());
    chmod((dir.path() + "/keys/user.key").c_str(), 0644);
    EXPECT_TRUE(Seal("x").empty());
}

TEST_F(DataProtection, EntropyMustMatch) {
    std::string text = "pw";
    std::string salt = "salt";
    DATA_BLOB in{2, reinterpret_cast<BYTE*>(text.data())};
    DATA_BLOB entropy{4, reinterpret_cast<BYTE*>(salt.data())};
    DATA_BLOB out{};
    ASSERT_TRUE(CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, 0, &out));
    DATA_BLOB back{};
    // Entropy given when sealing must be given again when unsealing; leaving it out fails.
    EXPECT_FALSE(CryptUnprotectData(&out, nullptr, nullptr, nullptr, nullptr, 0, &back));
    ASSERT_TRUE(CryptUnprotectData(&out, nullptr, &entropy, nullptr, nullptr, 0, &back));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back.pbData), back.cbData), "pw");
    LocalFree(out.pbData);
    LocalFree(back.pbData);
}

} // namespace
