// CryptoAPI-shaped hashing and the block cipher of the base provider: MD5
// hashes, RC2 keys derived from a hash (40 bits with an 11-byte zero salt, CBC
// with a zero IV and block padding on the final call), and named key
// containers that live for the process. Errors are reported through
// GetLastError with the NTE_* codes.
#pragma once

#include "platform/win32/WinTypes.h"

#include <cstdint>

using HCRYPTPROV = uintptr_t;
using HCRYPTHASH = uintptr_t;
using HCRYPTKEY = uintptr_t;
using ALG_ID = unsigned int;

constexpr DWORD PROV_RSA_FULL = 1;
constexpr DWORD CRYPT_NEWKEYSET = 0x8;
constexpr ALG_ID CALG_MD5 = 0x8003;
constexpr ALG_ID CALG_RC2 = 0x6602;
constexpr DWORD HP_HASHVAL = 0x2;
constexpr DWORD HP_HASHSIZE = 0x4;
constexpr const char* MS_DEF_PROV_A = "Microsoft Base Cryptographic Provider v1.0";

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD NTE_BAD_DATA = 0x80090005;
constexpr DWORD NTE_BAD_LEN = 0x80090004;
constexpr DWORD NTE_BAD_ALGID = 0x80090008;
constexpr DWORD NTE_BAD_FLAGS = 0x80090009;
constexpr DWORD NTE_BAD_TYPE = 0x8009000A;
constexpr DWORD NTE_EXISTS = 0x8009000F;
constexpr DWORD NTE_BAD_KEYSET = 0x80090016;
constexpr DWORD NTE_PROV_TYPE_NOT_DEF = 0x80090017;
constexpr DWORD NTE_KEYSET_NOT_DEF = 0x80090019;

// The calling thread's last error code.
DWORD GetLastError();
void SetLastError(DWORD code);

// A container must have been created (CRYPT_NEWKEYSET) before it can be
// acquired without flags; only the base provider of type PROV_RSA_FULL exists.
BOOL CryptAcquireContextA(HCRYPTPROV* provider, const char* container, const char* providerName,
                          DWORD type, DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV provider, DWORD flags);

BOOL CryptCreateHash(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTKEY key, DWORD flags,
                     HCRYPTHASH* hash);
BOOL CryptHashData(HCRYPTHASH hash, const BYTE* data, DWORD length, DWORD flags);
BOOL CryptGetHashParam(HCRYPTHASH hash, DWORD param, BYTE* data, DWORD* length, DWORD flags);
BOOL CryptDestroyHash(HCRYPTHASH hash);

// Only the provider's default RC2 key (flags 0) is offered.
BOOL CryptDeriveKey(HCRYPTPROV provider, ALG_ID algorithm, HCRYPTHASH hash, DWORD flags,
                    HCRYPTKEY* key);
BOOL CryptDestroyKey(HCRYPTKEY key);
// In place. A final call pads to the block length, which needs room in
// `capacity`; without room it fails with ERROR_MORE_DATA and sets `length` to
// the room needed.
BOOL CryptEncrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data,
                  DWORD* length, DWORD capacity);
// In place; a final call removes and checks the padding.
BOOL CryptDecrypt(HCRYPTKEY key, HCRYPTHASH hash, BOOL final, DWORD flags, BYTE* data,
                  DWORD* length);
