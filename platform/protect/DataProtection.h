// Per-user data protection in the shape of CryptProtectData: data sealed with
// AES-256-GCM under a random key of the current user. The key lives in a file
// that only its owner may read; a key file that others can read or that
// belongs to someone else is refused, so is any sealed blob that was altered
// or sealed under another key.
#pragma once

#include "platform/win32/WinTypes.h"

#include <string>

struct DATA_BLOB {
    DWORD cbData;
    BYTE* pbData;
};

// Seals `in`; `entropy`, when given, must be given again to unseal. The
// description and prompt are not used. `out->pbData` is released with
// LocalFree.
BOOL CryptProtectData(const DATA_BLOB* in, const wchar_t* description, const DATA_BLOB* entropy,
                      void* reserved, void* prompt, DWORD flags, DATA_BLOB* out);
// Unseals what CryptProtectData sealed for this user; no description is
// returned.
BOOL CryptUnprotectData(const DATA_BLOB* in, wchar_t** description, const DATA_BLOB* entropy,
                        void* reserved, void* prompt, DWORD flags, DATA_BLOB* out);
void* LocalFree(void* memory);

namespace plat {

// Where the user's key is kept: $XDG_DATA_HOME/vuxkt/protect.key, else
// $HOME/.local/share/vuxkt/protect.key. A non-empty path given here replaces
// it (tests use their own folder).
std::string ProtectionKeyFile();
void SetProtectionKeyFile(const std::string& path);

} // namespace plat
