/*
 * Moves the multiplayer records between memory and a bit stream; the order of the calls in each
 * function is the wire format, so a change in one place changes both directions at once. Frames
 * are built from commands and player lists from players. Many steps ignore their own result and
 * leave it to a check of the stream at the end, but a count is checked as soon as it is read,
 * because it sizes a vector or a loop. A failed read can leave a record partly filled. Notes,
 * couriers and polygons do not carry their id here, while start records and player lists do.
 */
#include "game/net/wire/MpRecords.h"

#include <algorithm>

namespace {

// A count read from a peer must fit its bound and the bytes still left.
bool CountFits(BitStream& stream, size_t count, size_t bound, size_t minBytesEach) {
    // The bound is tested first, which also keeps the product small: 4096 polygon objects of 12
    // bytes make 49152. A count that promises more than the stream still holds is refused before
    // anything is allocated for it.
    return count <= bound && count * minBytesEach <= stream.BytesLeft();
}

bool SerializeFixed(BitStream& stream, FixedPos& value, bool read) {
    return stream.Serialize(read, value.raw);
}

bool SerializeCommandText(BitStream& stream, char (&field)[CommandTextSize], bool read) {
    std::string text = read ? std::string() : CommandTextOf(field);
    if (!stream.SerializeText(read, text, CommandTextSize, CommandTextSize))
        return false;
    // The field is replaced only after the whole text was read, so a failed read leaves the old
    // text in place.
    if (read)
        SetCommandText(field, text);
    return true;
}

// A text written whole (its length + 1 as maximum) and read up to the bound.
bool SerializeWholeText(BitStream& stream, std::string& text, bool read, size_t readMax) {
    return stream.SerializeText(read, text, text.size() + 1, readMax);
}

// A text behind its own length + 1, which bounds the reader too.
bool SerializeCountedText(BitStream& stream, std::string& text, bool read) {
    // The cap keeps the cast from wrapping: a text of 70000 characters gives 65535. On reading,
    // this starting value is overwritten by the peer's count.
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(text.size() + 1, 0xFFFF));
    // The text is reached only when its count went through. A text of 5 characters travels with
    // count 6, and the reader then accepts a bound of 16.
    return stream.Serialize(read, count) &&
           stream.SerializeText(read, text, count, size_t{count} + 10);
}

bool SerializeWide(BitStream& stream, uint64_t& value, bool read) {
    // The low half travels first. The value 0x100000002 goes out as 2, then 1, and the reader
    // joins them again as 1 << 32 | 2.
    uint32_t low = static_cast<uint32_t>(value), high = static_cast<uint32_t>(value >> 32);
    if (!stream.Serialize(read, low) || !stream.Serialize(read, high))
        return false;
    value = uint64_t{high} << 32 | low;
    return true;
}

} // namespace

bool MpSerializeKey(OobKey& key, bool read, BitStream& stream) {
    // The results of the single levels are not looked at, so the callers in this file test the
    // stream after the key.
    for (uint8_t& level : key.levels)
        stream.Serialize(read, level);
    return stream.Serialize(read, key.spare);
}

bool MpSerializeCommand(BitStream& stream, GameCommand& command, bool read) {
    // The numbers are read into copies and stored together once the stream has held out, so a
    // short message leaves them unchanged. The two texts are the exception: they go straight into
    // the command as they are read.
    int32_t code = command.code, arg = command.arg, unitId = command.unitId, spare = command.spare;
    uint32_t flags = command.flags;
    FixedVec2 point = command.point, point2 = command.point2;
    FixedPos amount = command.amount;
    int32_t aux1 = command.aux1, aux2 = command.aux2, aux3 = command.aux3;
    // Seven bytes travel but senderKey supplies only six; the last is written as zero and dropped
    // on reading.
    uint8_t key[7] = {};
    std::copy(command.senderKey, command.senderKey + 6, key);
    stream.Serialize(read, code);
    stream.Serialize(read, arg);
    stream.Serialize(read, unitId);
    stream.Serialize(read, spare);
    stream.Serialize(read, flags);
    SerializeFixed(stream, point.x, read);
    SerializeFixed(stream, point.y, read);
    SerializeFixed(stream, point2.x, read);
    SerializeFixed(stream, point2.y, read);
    SerializeFixed(stream, amount, read);
    SerializeCommandText(stream, command.text, read);
    SerializeCommandText(stream, command.text2, read);
    stream.Serialize(read, aux1);
    stream.Serialize(read, aux2);
    stream.Serialize(read, aux3);
    for (uint8_t& byte : key)
        stream.Serialize(read, byte);
    if (stream.Failed())
        return false;
    if (read) {
        command.code = code, command.arg = arg, command.unitId = unitId, command.spare = spare;
        command.flags = flags, command.point = point, command.point2 = point2,
        command.amount = amount;
        command.aux1 = aux1, command.aux2 = aux2, command.aux3 = aux3;
        std::copy(key, key + 6, command.senderKey);
    }
    return true;
}

bool MpSerializeFrame(bool read, BitStream& stream, MpFrame& frame) {
    // A frame with more commands than the maximum sends only the first ten; the rest are not
    // written.
    uint8_t count = static_cast<uint8_t>(std::min(frame.commands.size(), MpMaxFrameCommands));
    stream.Serialize(read, frame.randomCheck);
    stream.Serialize(read, frame.frameRate);
    stream.Serialize(read, frame.frameNumber);
    stream.Serialize(read, frame.playerIndex);
    if (!stream.Serialize(read, count) ||
        (read && !CountFits(stream, count, MpMaxFrameCommands, 1)))
        return false;
    // Each slot starts as a fresh command, so whatever the wire does not carry has its fresh value
    // and not that of an older frame.
    if (read)
        frame.commands.assign(count, FreshGameCommand());
    for (size_t i = 0; i < count; ++i) {
        if (!MpSerializeCommand(stream, frame.commands[i], read))
            return false;
    }
    return true;
}

bool MpSerializePlayer(BitStream& stream, MpPlayer& entry, bool read) {
    if (read)
        entry = MpPlayer();
    SerializeWholeText(stream, entry.name, read, MpTextReadMax);
    SerializeWholeText(stream, entry.version, read, MpTextReadMax);
    MpSerializeKey(entry.key, read, stream);
    stream.Serialize(read, entry.mapLoaded);
    stream.Serialize(read, entry.address.binaryAddress);
    stream.Serialize(read, entry.address.port);
    stream.Serialize(read, entry.guid);
    SerializeWide(stream, entry.mapCheck, read);
    stream.Serialize(read, entry.officerUnitIndex);
    stream.Serialize(read, entry.percentage);
    SerializeWide(stream, entry.ruleCheck, read);
    stream.Serialize(read, entry.counter);
    SerializeWholeText(stream, entry.spare, read, MpTextReadMax);
    return !stream.Failed();
}

bool MpSerializeNote(BitStream& stream, MpPlayerNote& note, bool read) {
    MpSerializeKey(note.key, read, stream);
    stream.Serialize(read, note.playerIndex);
    SerializeWholeText(stream, note.text, read, MpTextReadMax);
    stream.Serialize(read, note.value1);
    stream.Serialize(read, note.value2);
    stream.Serialize(read, note.counter);
    return !stream.Failed();
}

bool MpSerializeCourier(bool read, BitStream& stream, MpCourierRecord& record) {
    SerializeCountedText(stream, record.message, read);
    SerializeCountedText(stream, record.order, read);
    stream.Serialize(read, record.senderUnit);
    stream.Serialize(read, record.recipientUnit);
    stream.Serialize(read, record.thirdUnit);
    stream.Serialize(read, record.courierIndex);
    stream.Serialize(read, record.playerIndex);
    stream.Serialize(read, record.counter);
    return !stream.Failed();
}

bool MpSerializeStart(BitStream& stream, MpStartRecord& record, bool read) {
    int32_t count = static_cast<int32_t>(record.options.size());
    stream.Serialize(read, record.id);
    // The reader accepts exactly eight options, while the writer sends as many as the vector
    // holds. The sender must therefore fill in all eight, or the record is refused at the other
    // end.
    if (!stream.Serialize(read, count) ||
        (read && count != static_cast<int32_t>(MpStartOptionCount)))
        return false;
    if (read)
        record.options.assign(static_cast<size_t>(count), 0);
    for (int32_t& option : record.options)
        stream.Serialize(read, option);
    stream.Serialize(read, record.aiCount);
    stream.Serialize(read, record.losTicks);
    stream.Serialize(read, record.seed);
    stream.Serialize(read, record.counter);
    return !stream.Failed();
}

bool MpSerializePlayerList(MpPlayerListRecord& record, bool read, BitStream& stream) {
    uint32_t count = static_cast<uint32_t>(std::min(record.players.size(), MpMaxPlayers));
    stream.Serialize(read, record.id);
    stream.Serialize(read, record.counter);
    SerializeCountedText(stream, record.scenario, read);
    if (!stream.Serialize(read, count) || (read && !CountFits(stream, count, MpMaxPlayers, 1)))
        return false;
    if (read)
        record.players.clear();
    for (uint32_t i = 0; i < count; ++i) {
        // Works on a copy, and a read entry joins the list only when it is complete. After a
        // failure the list holds just the players before the broken one.
        MpPlayer entry = read ? MpPlayer() : record.players[i];
        if (!MpSerializePlayer(stream, entry, read))
            return false;
        if (read)
            record.players.push_back(std::move(entry));
    }
    return true;
}

bool MpSerializePolys(MpPolyRecord& record, bool read, BitStream& stream) {
    uint32_t objects = static_cast<uint32_t>(record.objectCount);
    // Twelve bytes are the least an object takes: height, flags and point count of four bytes
    // each.
    if (!stream.Serialize(read, objects) ||
        (read && !CountFits(stream, objects, MpMaxPolyObjects, 12)))
        return false;
    if (read) {
        record.ints.clear();
        record.floats.clear();
    }
    size_t nextInt = 0, nextFloat = 0;
    for (uint32_t i = 0; i < objects; ++i) {
        // When writing, both vectors must hold what objectCount and the point counts promise; at()
        // throws if they run out.
        float height = read ? 0.0f : record.floats.at(nextFloat++);
        int32_t flags = read ? 0 : record.ints.at(nextInt++);
        int32_t points = read ? 0 : record.ints.at(nextInt++);
        stream.Serialize(read, height);
        stream.Serialize(read, flags);
        // A negative count must be caught before the cast, which would turn it into a huge size.
        // Each point needs eight bytes, four each for x and y.
        if (!stream.Serialize(read, points) || points < 0 ||
            (read && !CountFits(stream, static_cast<size_t>(points), MpMaxPolyPoints, 8)))
            return false;
        if (read) {
            record.floats.push_back(height);
            record.ints.insert(record.ints.end(), {flags, points});
        }
        // Two floats per point: an object of 4 points takes 8 coordinates, nine floats with its
        // height.
        for (int32_t p = 0; p < 2 * points; ++p) {
            float coordinate = read ? 0.0f : record.floats.at(nextFloat++);
            if (!stream.Serialize(read, coordinate))
                return false;
            if (read)
                record.floats.push_back(coordinate);
        }
    }
    record.objectCount = static_cast<int32_t>(objects);
    return true;
}
