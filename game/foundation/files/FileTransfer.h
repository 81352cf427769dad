// Packing files into the multiplayer transfer stream, one record per file:
// name length, name with its zero byte, unpacked size, packed size, and the
// data as one zlib stream (little-endian numbers). Records come from a peer:
// their names must be bare file names and their sizes are bounded.
#pragma once
#include "game/foundation/files/CWMemFile.h"

#include <string>

// Names up to 255 characters; files up to this many bytes.
constexpr uint32_t kMaxTransferName = 256; // zero byte included
constexpr uint32_t kMaxTransferFile = 64u * 1024u * 1024u;

// Appends the source (from its start) at the stream's position; false, with
// nothing appended, when the file is too large, its name too long, or the
// compression fails.
bool PackFileForTransfer(CWFile& source, CWMemFile& stream);
// The file name of the record at the stream's position, which is kept; empty
// when the record's name is malformed or not a bare file name.
std::string PeekPackedFileName(CWMemFile& stream);
// Unpacks the record at the stream's position into the destination, which is
// then rewound. False, with nothing written, for a malformed or hostile record
// (the stream then moves to its end) or data that does not unpack within its
// stated size (the stream is past the record).
bool UnpackTransferredFile(CWMemFile& stream, CWFile& destination);
