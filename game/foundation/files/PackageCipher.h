// The whole-image transforms of data packages: the base package is enciphered
// (RC2 under a key derived from the package pass phrase), every other package
// is scrambled with the program's byte table.
#pragma once
#include "game/foundation/files/CWMemFile.h"

#include <cstdint>
#include <string>

// The pass phrase of the package cipher. It comes from the settings (section
// "Packages", key "PassPhrase"); this default is the phrase that the shipped
// base package needs. Never logged.
extern const char* const kDefaultPackagePassPhrase;
extern std::string PackagePassPhrase;

// Acquires the "VUXKT" key container (created on first use) and derives the
// key; 0 or the platform's error code, logged.
uint32_t DeriveCryptKey(const std::string& phrase);
void ReleaseCryptKey();
// Enciphers or deciphers `length` bytes of `data` in place; `capacity` is the
// room available (enciphering pads to the 8-byte block). Returns 0 with the new
// length in `length`, or the platform's error code with `length` unchanged.
uint32_t CryptBuffer(uint32_t& length, const std::string& phrase, uint8_t* data, bool encrypt,
                     uint32_t capacity);
// XORs the bytes with the scrambler table; its own inverse.
void ScrambleBytes(uint8_t* data, uint32_t size);
// Transforms the image's data in place: enciphered or deciphered with
// `cipher`, else scrambled. False when the cipher fails; the image is then
// left as it was.
bool ScramblePackageImage(CWMemFile& image, bool cipher, bool encrypt);
