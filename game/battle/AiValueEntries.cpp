// Callbacks 0-40: points, boxes, command records and poses that plug-ins
// create, read and change. A null record reads as 0 and is never written.
#include "game/app/shared/CommandParser.h"
#include "game/app/shared/UiUtilities.h"
#include "game/map/AiSmallOps.h"
#include "game/units/AiCallbackTable.h"

#include <algorithm>
#include <climits>
#include <new>

namespace {

// The nothrow form returns null when memory runs out, so no exception passes into a plug-in. The
// caller owns the record and gives it back through the matching free entry.
template <class T> T* NewZeroed() {
    return new (std::nothrow) T{};
}

VuxPoint* VecNew() {
    return NewZeroed<VuxPoint>();
}
// Copies whole records by bytes: a point may sit unaligned inside a command.
template <class T> void CopyRecord(const T* src, T* dst) {
    // A null on either side leaves the target unchanged. The move also copes with source and
    // target being the same record or overlapping.
    if (src && dst)
        std::memmove(dst, src, sizeof(T));
}

void VecCopy(VuxPoint* src, VuxPoint* dst) {
    CopyRecord(src, dst);
}
// Only for points made by VecNew. The pointers returned by CmdPoint, CmdPoint2, PosePosition and
// PoseDirection lie inside other records and must not come here. Null is allowed.
void VecFree(VuxPoint* p) {
    delete p;
}
int32_t VecEqual(VuxPoint* a, VuxPoint* b) {
    return TruthOf(a && b && ReadPoint(a) == ReadPoint(b));
}
// Not the plain opposite of VecEqual: with a null point both answer 0.
int32_t VecNotEqual(VuxPoint* a, VuxPoint* b) {
    return TruthOf(a && b && ReadPoint(a) != ReadPoint(b));
}
int32_t VecDistanceYards(VuxPoint* a, VuxPoint* b) {
    return a && b ? WholeInt(FixedVec2::DistanceYards(ReadPoint(a), ReadPoint(b))) : 0;
}
// Squares grow quickly, and WholeInt holds a result beyond the int32_t range at its limit instead
// of letting it wrap.
int32_t VecSquaredDistance(VuxPoint* a, VuxPoint* b) {
    return a && b ? WholeInt(SquaredMapDistance(ReadPoint(a), ReadPoint(b))) : 0;
}
// A null pointer is not taken for a zero point; it gives 0.
int32_t VecIsZero(VuxPoint* p) {
    return TruthOf(p && FixedVec2::IsZero(ReadPoint(p)));
}
int32_t VecX(VuxPoint* p) {
    return p ? WholeInt(ReadPoint(p).x) : 0;
}
int32_t VecY(VuxPoint* p) {
    return p ? WholeInt(ReadPoint(p).y) : 0;
}

VuxBox* BoxNew() {
    return NewZeroed<VuxBox>();
}
void BoxCopy(VuxBox* src, VuxBox* dst) {
    CopyRecord(src, dst);
}
void BoxFree(VuxBox* box) {
    delete box;
}
// Stores the corners in the order given. BoxNormalize sorts them when a caller needs the lower one
// first.
void BoxSet(VuxBox* box, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!box)
        return;
    WritePoint(&box->corner1, FixedVec2::FromInts(x1, y1));
    WritePoint(&box->corner2, FixedVec2::FromInts(x2, y2));
}
// Get/set by flag of one coordinate of a box.
int32_t BoxField(VuxFixed* field, int32_t set, int32_t v) {
    // Only the low byte of the switch counts, so 1 writes while 0x100 merely reads.
    if ((set & 0xFF) != 0)
        *field = FixedPos::FromInt(v).raw;
    // Read back after any write, so a set returns the new coordinate.
    return WholeInt(FixedPos::FromRaw(*field));
}
int32_t BoxX1(VuxBox* b, int32_t set, int32_t v) {
    return b ? BoxField(&b->corner1.x, set, v) : 0;
}
int32_t BoxY1(VuxBox* b, int32_t set, int32_t v) {
    return b ? BoxField(&b->corner1.y, set, v) : 0;
}
int32_t BoxX2(VuxBox* b, int32_t set, int32_t v) {
    return b ? BoxField(&b->corner2.x, set, v) : 0;
}
int32_t BoxY2(VuxBox* b, int32_t set, int32_t v) {
    return b ? BoxField(&b->corner2.y, set, v) : 0;
}
// Sorts each axis by itself, which may mix the corners: (10,2) and (4,8) become (4,2) and (10,8).
// The box is changed in place.
VuxBox* BoxNormalize(VuxBox* box) {
    if (!box)
        return nullptr;
    if (box->corner1.x > box->corner2.x)
        std::swap(box->corner1.x, box->corner2.x);
    if (box->corner1.y > box->corner2.y)
        std::swap(box->corner1.y, box->corner2.y);
    return box;
}
// Starting from the lower value makes the argument order irrelevant: 10 and 4 give 4 + 6 / 2 = 7,
// as do 4 and 10.
FixedPos HalfwayFromLower(FixedPos a, FixedPos b) {
    const FixedPos low = a < b ? a : b;
    return low + FixedPos::DivInt(FixedAbs(b - a), 2);
}
// Works on unsorted corners too. With a null box the output point keeps its old contents.
VuxPoint* BoxCenter(VuxBox* box, VuxPoint* out) {
    if (!box || !out)
        return out;
    const FixedVec2 a = ReadPoint(&box->corner1);
    const FixedVec2 b = ReadPoint(&box->corner2);
    WritePoint(out, {HalfwayFromLower(a.x, b.x), HalfwayFromLower(a.y, b.y)});
    return out;
}

// Starts from FreshGameCommand's values, not plain zeros. Plug-ins hold the GameCommand under the
// VuxCommand type, and CommandOf turns it back.
VuxCommand* CmdNew() {
    GameCommand* command = new (std::nothrow) GameCommand(FreshGameCommand());
    return reinterpret_cast<VuxCommand*>(command);
}
void CmdCopy(VuxCommand* src, VuxCommand* dst) {
    CopyRecord(CommandOf(src), CommandOf(dst));
}
// Converted back first, so that delete sees the type that CmdNew allocated.
void CmdFree(VuxCommand* c) {
    delete CommandOf(c);
}
// Get/set by value of an int field of a command.
int32_t CmdField(VuxCommand* c, size_t offset, int32_t v) {
    if (!c)
        return 0;
    char* field = reinterpret_cast<char*>(c) + offset;
    // -1 means read only, so this entry cannot store -1 in a field. The bytes are copied because
    // the field is reached by offset and may be unaligned.
    if (v != -1)
        std::memcpy(field, &v, sizeof v);
    int32_t value = 0;
    std::memcpy(&value, field, sizeof value);
    return value;
}
int32_t CmdType(VuxCommand* c, int32_t v) {
    return CmdField(c, offsetof(GameCommand, code), v);
}
int32_t CmdArg(VuxCommand* c, int32_t v) {
    return CmdField(c, offsetof(GameCommand, arg), v);
}
int32_t CmdUnitId(VuxCommand* c, int32_t v) {
    return CmdField(c, offsetof(GameCommand, unitId), v);
}
int32_t CmdExtra(VuxCommand* c, int32_t v) {
    return CmdField(c, offsetof(GameCommand, aux2), v);
}
// Returns a pointer into the command itself, so writes through it change the command and it dies
// with it. A set with a null point changes nothing but still returns the inner one.
VuxPoint* CmdPointAt(VuxCommand* c, size_t offset, int32_t set, VuxPoint* v) {
    if (!c)
        return nullptr;
    VuxPoint* inside = PointInCommand(CommandOf(c), offset);
    if ((set & 0xFF) != 0 && v)
        WritePoint(inside, ReadPoint(v));
    return inside;
}
VuxPoint* CmdPoint(VuxCommand* c, int32_t set, VuxPoint* v) {
    return CmdPointAt(c, offsetof(GameCommand, point), set, v);
}
VuxPoint* CmdPoint2(VuxCommand* c, int32_t set, VuxPoint* v) {
    return CmdPointAt(c, offsetof(GameCommand, point2), set, v);
}
// Kind 1 fills the first text and 2 the second; other kinds do nothing. A null text just clears
// the field.
void CmdSetText(VuxCommand* c, int32_t kind, const char* text) {
    if (!c || (kind != 1 && kind != 2))
        return;
    GameCommand* command = CommandOf(c);
    // Bound as a reference to the array, so sizeof covers the whole buffer and not a pointer.
    auto& field = kind == 1 ? command->text : command->text2;
    std::memset(field, 0, sizeof field);
    // Copies at most CommandTextSize - 1 bytes; the zero fill before it supplies the terminator.
    if (text)
        std::memcpy(field, text, strnlen(text, CommandTextSize - 1));
}
VuxCommand* CmdSetFlags(VuxCommand* c, int32_t bits) {
    if (c)
        CommandOf(c)->flags |= static_cast<uint32_t>(bits);
    return c;
}
VuxCommand* CmdClearFlags(VuxCommand* c, int32_t bits) {
    if (c)
        CommandOf(c)->flags &= ~static_cast<uint32_t>(bits);
    return c;
}
// One shared bit is enough: flags 4 tested with 6 give 1. Testing with 0 gives 0.
int32_t CmdHasFlags(VuxCommand* c, int32_t bits) {
    return TruthOf(c && (CommandOf(c)->flags & static_cast<uint32_t>(bits)) != 0);
}
int32_t CmdParse(VuxCommand* c, const char* text, int32_t arg, int32_t unitId) {
    if (!c || !text)
        return 0;
    // At most 4096 bytes of the text are read; anything longer is cut before parsing.
    return TruthOf(
        ParseCommand(*CommandOf(c), std::string(text, strnlen(text, 4096)), arg, unitId));
}

VuxPose* PoseNew() {
    return NewZeroed<VuxPose>();
}
void PoseCopy(VuxPose* src, VuxPose* dst) {
    CopyRecord(src, dst);
}
void PoseFree(VuxPose* pose) {
    delete pose;
}
// Points into the pose, not at a copy, so it is valid only as long as the pose and changes to it
// move the pose.
VuxPoint* PosePosition(VuxPose* pose) {
    return pose ? &pose->position : nullptr;
}
VuxPoint* PoseDirection(VuxPose* pose) {
    return pose ? &pose->facing : nullptr;
}
int32_t PoseHeading(VuxPose* pose) {
    return pose ? WholeInt(DirectionToDegrees(ReadPose(pose).facing)) : 0;
}
int32_t PoseAngleTo(VuxPose* pose, VuxPoint* point, int32_t flag) {
    if (!pose || !point)
        return 0;
    return WholeInt(FixedPose::AngleTo(ReadPose(pose), ReadPoint(point), flag != 0));
}

} // namespace

int32_t WholeInt(FixedPos value) {
    // Clamped in 64 bits before the cast, so a value too large for int32_t becomes the nearest
    // limit and does not wrap.
    return static_cast<int32_t>(std::clamp<int64_t>(FixedPos::ToInt(value), INT32_MIN, INT32_MAX));
}

// Slots are assigned by name, so the order here need not follow the table's layout.
void FillValueEntries(AiCallbackTable& t) {
    t.AiVecNew = VecNew;
    t.AiVecCopy = VecCopy;
    t.AiVecFree = VecFree;
    t.AiVecEqual = VecEqual;
    t.AiVecNotEqual = VecNotEqual;
    t.AiVecDistanceYards = VecDistanceYards;
    t.AiVecSquaredDistance = VecSquaredDistance;
    t.AiVecIsZero = VecIsZero;
    t.AiVecX = VecX;
    t.AiVecY = VecY;
    t.AiBoxNew = BoxNew;
    t.AiBoxCopy = BoxCopy;
    t.AiBoxFree = BoxFree;
    t.AiBoxSet = BoxSet;
    t.AiBoxX1 = BoxX1;
    t.AiBoxY1 = BoxY1;
    t.AiBoxX2 = BoxX2;
    t.AiBoxY2 = BoxY2;
    t.AiBoxNormalize = BoxNormalize;
    t.AiBoxCenter = BoxCenter;
    t.AiCmdNew = CmdNew;
    t.AiCmdCopy = CmdCopy;
    t.AiCmdFree = CmdFree;
    t.AiCmdType = CmdType;
    t.AiCmdArg = CmdArg;
    t.AiCmdUnitId = CmdUnitId;
    t.AiCmdPoint = CmdPoint;
    t.AiCmdPoint2 = CmdPoint2;
    t.AiCmdExtra = CmdExtra;
    t.AiCmdSetText = CmdSetText;
    t.AiCmdSetFlags = CmdSetFlags;
    t.AiCmdClearFlags = CmdClearFlags;
    t.AiCmdHasFlags = CmdHasFlags;
    t.AiCmdParse = CmdParse;
    t.AiPoseNew = PoseNew;
    t.AiPoseCopy = PoseCopy;
    t.AiPoseFree = PoseFree;
    t.AiPosePosition = PosePosition;
    t.AiPoseDirection = PoseDirection;
    t.AiPoseHeading = PoseHeading;
    t.AiPoseAngleTo = PoseAngleTo;
}
