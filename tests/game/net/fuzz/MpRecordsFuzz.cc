// The multiplayer record readers over arbitrary bytes: the first byte picks
// the reader. A record read must write back to bytes that read the same.
#include "game/net/wire/MpRecords.h"

#include <cstdlib>
#include <cstring>

namespace {

// Reads the input, writes the record to out, reads that back and writes it to second. Comparing
// the two written forms rather than the records needs no equality operator, and it lets the first
// read accept bytes that are written back differently.
template <typename Record, typename Serialize>
void Check(const uint8_t* data, size_t size, Serialize serialize) {
    // Value initialization gives plain fields that the reader leaves alone a fixed value, so the
    // comparison does not depend on stack contents.
    Record record{};
    BitStream in(data, size);
    if (!serialize(in, record, true))
        return;
    BitStream out;
    serialize(out, record, false);
    Record again{};
    BitStream reread(out.Data(), out.Size());
    // What the writer produced must be accepted and used up to its last byte; a leftover means
    // reader and writer disagree on the layout.
    if (!serialize(reread, again, true) || reread.BytesLeft() != 0)
        std::abort();
    BitStream second;
    serialize(second, again, false);
    // The sizes are compared first, so memcmp stays inside both buffers.
    if (second.Size() != out.Size() || std::memcmp(second.Data(), out.Data(), out.Size()) != 0)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1u << 16)
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    // Remainders 0 to 6 have their own case and 7 falls to the default, so a first byte of 15
    // picks the polygons.
    switch (data[0] % 8) {
    case 0:
        // The lambdas here bring serializers with differing parameter orders to the one order that
        // Check calls.
        Check<GameCommand>(body, length, [](BitStream& s, GameCommand& r, bool read) {
            return MpSerializeCommand(s, r, read);
        });
        break;
    case 1:
        Check<MpFrame>(body, length, [](BitStream& s, MpFrame& r, bool read) {
            return MpSerializeFrame(read, s, r);
        });
        break;
    case 2:
        Check<MpPlayer>(body, length, [](BitStream& s, MpPlayer& r, bool read) {
            return MpSerializePlayer(s, r, read);
        });
        break;
    case 3:
        Check<MpPlayerNote>(body, length, [](BitStream& s, MpPlayerNote& r, bool read) {
            return MpSerializeNote(s, r, read);
        });
        break;
    case 4:
        Check<MpCourierRecord>(body, length, [](BitStream& s, MpCourierRecord& r, bool read) {
            return MpSerializeCourier(read, s, r);
        });
        break;
    case 5:
        Check<MpStartRecord>(body, length, [](BitStream& s, MpStartRecord& r, bool read) {
            return MpSerializeStart(s, r, read);
        });
        break;
    case 6:
        Check<MpPlayerListRecord>(body, length, [](BitStream& s, MpPlayerListRecord& r, bool read) {
            return MpSerializePlayerList(r, read, s);
        });
        break;
    default:
        Check<MpPolyRecord>(body, length, [](BitStream& s, MpPolyRecord& r, bool read) {
            return MpSerializePolys(r, read, s);
        });
        break;
    }
    return 0;
}
