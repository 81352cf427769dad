// The loader callbacks that the file system registers for itself: the library
// archive loader and the zip loader, both working on the hub's file system.
#pragma once

#include <cstdint>
#include <string>

namespace Quorvane {

namespace ArchiveLoader {
bool Open(const std::string& name);
int32_t Size(const std::string& name);
void* Read(const std::string& name);
void Close();
int32_t Count();
void Name(int32_t index, std::string& out);
} // namespace ArchiveLoader

namespace ZipLoader {
bool Open(const std::string& name);
int32_t Size(const std::string& name);
void* Read(const std::string& name);
void Close();
int32_t Count();
void Name(int32_t index, std::string& out);
} // namespace ZipLoader

} // namespace Quorvane
