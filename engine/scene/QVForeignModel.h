// What the readers of foreign model files share: the name cleanup of their
// object, material and node names, the file-name parts they keep of image
// names, a refusal that remembers its first reason, and the undo of a failed
// load, which deletes every resource registered since it began.
#pragma once

#include "engine/core/QVEngineResource.h"
#include "engine/core/files/QVFile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Quorvane {

class QVObject;
class QVSegment;

namespace foreign {

// Leading spaces and double quotes skipped; trailing non-printable, white
// space and double quotes removed.
std::string TrimName(std::string_view raw);
// TrimName, "N" put before a leading digit, then cut to `limit` characters,
// and every character that is not a letter or digit replaced by "_".
std::string CleanupName(std::string_view raw, size_t limit);
// The name without its drive and folders (either separator).
std::string BaseName(std::string_view path);
// Appends the child to the end of the parent's child chain, sets its parent
// link and its child flag; false, linking nothing, when the child is linked
// already or the parent is the child or one of its descendants.
bool LinkChild(QVSegment* child, QVSegment* parent);
// Whether faces a and b of a segment smooth into each other.
using SmoothTest = std::function<bool(int32_t a, int32_t b)>;
// Gives the faces around a vertex that do not smooth into each other (not
// even through a third face) copies of the vertex of their own, so that
// vertex normals are shared only where faces smooth; false when the copies
// cannot be allocated.
bool SplitUnsmoothed(QVSegment* segment, const SmoothTest& smooth);
// What every loaded object gets: its faces marked made, face and vertex
// normals, bounding volumes, and Direct3D buffers in the hardware pipeline.
void FinishObject(QVObject* object);

} // namespace foreign

// Created when a load begins; Undo deletes the objects, materials, textures
// and cameras registered after that, newest first.
class QVForeignLoad {
public:
    QVForeignLoad();
    void Undo() const;

private:
    static constexpr std::array<QV_RESOURCE_TYPE, 4> kKinds = {
        QV_RESOURCE_OBJECT, QV_RESOURCE_CAMERA, QV_RESOURCE_MATERIAL, QV_RESOURCE_TEXTURE};
    std::array<int32_t, kKinds.size()> counts_{};
};

// The first reason a reader gives for refusing its file.
class QVRefusal {
public:
    void Refuse(const std::string& reason) {
        if (reason_.empty()) {
            reason_ = reason;
        }
    }
    bool Refused() const { return !reason_.empty(); }
    // Logs the one ERROR line of the refusal.
    void Log(const char* loader, const std::string& fileName) const;

private:
    std::string reason_;
};

// The whole file of a binary reader in memory, read through a cursor that
// stops at the end of the chunk being read (`limit_`): a read past it
// refuses the file and gives zeros.
class QVForeignInput {
protected:
    // False when the file is missing or empty.
    bool OpenInput(const std::string& name);
    void CloseInput();
    void Read(void* destination, int32_t bytes);
    // The bytes before the next zero byte within `longest` bytes and the
    // chunk, the cursor moved past the zero; refused without one.
    std::string ReadZeroEnded(int64_t longest);
    void Refuse(const std::string& reason) { refusal.Refuse(reason); }
    bool Refused() const { return refusal.Refused(); }

    QVFile file;
    QVRefusal refusal;
    const unsigned char* data_ = nullptr;
    int64_t size_ = 0;
    int64_t position_ = 0;
    int64_t limit_ = 0;
};

} // namespace Quorvane
