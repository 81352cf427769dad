/*
 * Makes the random values and the keyed hash of the password check. One side draws a nonce, the
 * other hashes it with its own id under the password, and the first repeats the hash to compare.
 */
#include "platform/net/NetChallenge.h"

#include <nettle/hmac.h>
#include <nettle/memops.h>

#include <random>

namespace {

template <size_t N> std::array<uint8_t, N> RandomBytes() {
    std::random_device device;
    std::array<uint8_t, N> bytes{};
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(device());
    return bytes;
}

} // namespace

NetNonce MakeNetNonce() {
    return RandomBytes<16>();
}

uint64_t MakeRandomPeerGuid() {
    const auto bytes = RandomBytes<8>();
    uint64_t guid = 0;
    for (const uint8_t byte : bytes)
        guid = guid << 8 | byte;
    // The all-ones id is never given out; that draw becomes 1.
    return guid == ~uint64_t{0} ? 1 : guid;
}

NetAnswer AnswerNetChallenge(const std::string& password, const NetNonce& nonce, uint64_t guid) {
    hmac_sha256_ctx context;
    hmac_sha256_set_key(&context, password.size(),
                        reinterpret_cast<const uint8_t*>(password.data()));
    hmac_sha256_update(&context, nonce.size(), nonce.data());
    uint8_t guidBytes[8];
    // The id goes in high byte first whatever the machine's byte order, so that both ends hash the
    // same bytes.
    for (int i = 0; i < 8; ++i)
        guidBytes[i] = static_cast<uint8_t>(guid >> (56 - 8 * i));
    hmac_sha256_update(&context, sizeof guidBytes, guidBytes);
    NetAnswer answer{};
    hmac_sha256_digest(&context, answer.size(), answer.data());
    return answer;
}

bool NetAnswerMatches(const NetAnswer& a, const NetAnswer& b) {
    return memeql_sec(a.data(), b.data(), a.size()) != 0;
}
