// The game's file classes: one virtual interface over a stdio stream (CWFile,
// CWStdioFile) and over a whole file held in memory (CWMemFile, its own
// header). Positions and sizes are unsigned 32-bit.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Mode bits of CWFile::OpenFlags, appended in this order to the mode text.
enum CWFileFlags : uint32_t {
    kFileRead = 1,    // 'r'
    kFileWrite = 2,   // 'w'
    kFileCommit = 4,  // 'c'
    kFileBinary = 8,  // 'b'
    kFileText = 16,   // 't'
    kFileAppend = 32, // 'a'
};

class CWFile {
public:
    CWFile() = default;
    CWFile(const CWFile&) = delete;
    CWFile& operator=(const CWFile&) = delete;
    virtual ~CWFile();

    virtual int Close();
    virtual bool OpenFlags(const std::string& path, uint32_t flags);
    virtual bool Open(const std::string& path, const char* mode);
    // True when every byte was written.
    virtual bool Write(const void* bytes, uint32_t count);
    virtual uint32_t Read(void* bytes, uint32_t count);
    virtual uint32_t Size() const;
    virtual uint32_t Tell() const;
    bool AtEnd() const { return Tell() >= Size(); }
    virtual void Flush();
    virtual void Rewind();
    virtual void SeekEnd();
    virtual void Seek(uint32_t position);

    // One text line of any length without its line end (LF, or CR LF); the
    // line is left untouched when nothing is open, and is empty at the end.
    void ReadLine(std::string& line);
    void WriteText(const std::string& text);
    void WriteTextFlush(const std::string& text);

    bool IsOpen() const { return stream_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    FILE* stream_ = nullptr;
    std::string path_;
};

// The same behaviour under its own class name.
class CWStdioFile : public CWFile {};
