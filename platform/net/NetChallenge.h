// The connection password check: the host sends a fresh random nonce, the
// client answers with a keyed hash of it under the password. The password
// itself never travels.
#pragma once

#include <array>
#include <cstdint>
#include <string>

using NetNonce = std::array<uint8_t, 16>;
using NetAnswer = std::array<uint8_t, 32>;

NetNonce MakeNetNonce();
uint64_t MakeRandomPeerGuid();
// HMAC-SHA256 under the password over the nonce and the client's peer id.
NetAnswer AnswerNetChallenge(const std::string& password, const NetNonce& nonce, uint64_t guid);
// Compares in constant time.
bool NetAnswerMatches(const NetAnswer& a, const NetAnswer& b);
