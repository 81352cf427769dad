// Reads the animation of a LightWave scene (a text file) into one combined
// object with a segment per scene object: its name, keys, pivot, parent and
// end behaviour, without geometry. The objects themselves load as objects of
// their own, null objects become "dummy" objects, and the camera becomes the
// camera resource "camera". Object files resolve inside the file system's
// root; a malformed scene is refused (one ERROR line) with what the load
// registered deleted again.
#pragma once

#include "engine/core/QVKeyframe.h"
#include "engine/core/files/QVFile.h"
#include "engine/scene/QVForeignModel.h"
#include "platform/d3dx9/D3DXMath.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvane {

class QVObject;
class QVSegment;

class QVLWSFileReader {
public:
    QVLWSFileReader(const std::string& fileName, float scale, int32_t options);
    QVLWSFileReader(const QVLWSFileReader&) = delete;
    QVLWSFileReader& operator=(const QVLWSFileReader&) = delete;

    // The whole load; null when the scene cannot be opened or is refused.
    QVObject* Load();

    // Lines are cut to this many characters.
    static constexpr size_t kLineLength = 126;

private:
    void PreprocessLWS();
    void ProcessLWS();
    void ParseObject(std::string_view line, int32_t k);
    // The object section's loaded (or null) object; false when refused.
    bool LoadSectionObject(std::string_view line, std::string* name);
    void ParseMotion(QVSegment* segment);
    void ParseSectionRest(QVSegment* segment, int32_t k);
    void ParseCamera();
    void LinkHierarchy();
    // The next line, cut to kLineLength; false at the end of the file.
    bool NextLine(std::string* line);
    // The next line beginning with `keyword`; false (the position kept at
    // the line that stopped it) at a line that begins another section or at
    // the end of the file.
    bool Seek(std::string_view keyword, std::string* line);
    // The key count on the line after the next; -1, refused, when missing.
    int32_t KeyCount();
    // The two lines of a key; false, refused, when the file ends first.
    bool KeyLines(std::string* first, std::string* second);
    static D3DXVECTOR3 FirstPosition(const QVSegment* segment);
    QVRotationKeyframe* RotationKey(QVSegment* segment, float heading, float pitch, float bank);
    void Refuse(const std::string& reason) { refusal.Refuse(reason); }

    int32_t objectCount = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    float scale;
    int32_t options;
    QVObject* object = nullptr;
    std::string fileName;
    QVFile file;
    // Parent numbers of the segments, -1 for none.
    std::vector<int32_t> parents;
    // The rotation state of the object being read.
    float previous[3] = {};
    D3DXVECTOR3 axisX{1.0f, 0.0f, 0.0f};
    D3DXVECTOR3 axisZ{0.0f, 0.0f, 1.0f};
    QVRefusal refusal;
    int32_t position_ = 0;
};

} // namespace Quorvane
