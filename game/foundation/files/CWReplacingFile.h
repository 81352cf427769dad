// A file written beside its target (the target's name plus ".tmp") and moved
// over the target only when every byte went out and the stream closed
// cleanly: a failed or abandoned write leaves the old file as it was. Every
// writer of saved games, campaign files and order-of-battle or INI files
// stores through it.
#pragma once
#include "game/foundation/files/CWFile.h"

class CWReplacingFile : public CWFile {
public:
    // Drops the temporary file of a write that was never closed.
    ~CWReplacingFile() override;

    // Opens the temporary file beside `path` with `mode` (a writing mode).
    bool Open(const std::string& path, const char* mode) override;
    bool Write(const void* bytes, uint32_t count) override;
    // Closes the temporary file and renames it over the target: 0 when the
    // target now holds what was written, -1 (old file kept) otherwise.
    int Close() override;
    // Closes and deletes the temporary file; the target stays as it was.
    void Abandon();

    const std::string& Target() const { return target_; }

protected:
    // Where the bytes go; tests put a failing stream in its place.
    virtual bool WriteBytes(const void* bytes, uint32_t count);

private:
    std::string target_;
    bool ok_ = false;
};
