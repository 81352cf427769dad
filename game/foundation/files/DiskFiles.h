// Questions about files on disk (never inside data packages) and a string
// length helper that the file code shares.
#pragma once
#include <cstdint>
#include <string>

// Whether the file opens for reading.
bool FileExists(const std::string& path);
// The size in bytes (low 32 bits) of a readable file, else 0.
uint32_t FileSizeOnDisk(const std::string& path);
// The last-write time in UTC as "month/day/year hour:minute:second" without
// leading zeros; `text` is left unchanged when the file cannot be read.
void FormatFileTime(const std::string& path, std::string& text);
void FormatDateTime(uint16_t month, uint16_t day, uint16_t year, uint16_t hour, uint16_t minute,
                    uint16_t second, std::string& text);
// Cuts the text to `length` or pads it with zero characters up to it (a
// negative length counts as 0); returns its characters.
const char* StringSetLength(std::string& text, int length);
