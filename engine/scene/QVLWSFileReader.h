// Reads the animation of a LightWave scene (a text file) into one combined
// object with a segment per scene object: its name, keys (given per key or,
// in later scenes, as one envelope per channel), pivot, parent and end
// behaviour, without geometry. The objects themselves load as objects of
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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorvane {

class QVCamera;
class QVObject;
class QVSegment;

// The shape of an envelope key that runs straight to it.
inline constexpr int32_t kEnvelopeLinearShape = 3;

// A key of an envelope: its frame, value and spline.
struct LWSEnvelopeKey {
    int32_t frame = 0;
    float value = 0.0f;
    int32_t shape = 0;
    float tension = 0.0f;
    float continuity = 0.0f;
    float bias = 0.0f;
};
using LWSChannel = std::vector<LWSEnvelopeKey>;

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
    void ParseCameraKeys(QVCamera* camera);
    void ParseCameraChannels(QVCamera* camera, const std::string& countLine);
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
    // The nine channels of a motion given as envelopes, from the line that
    // counts them; false, refused, when one cannot be read.
    bool ReadChannels(const std::string& countLine, std::vector<LWSChannel>* channels);
    // One envelope's keys, ordered by frame, up to its closing brace.
    bool ReadEnvelope(LWSChannel* channel);
    // The channels as position, rotation and scale keys of the segment.
    void ApplyChannels(QVSegment* segment, const std::vector<LWSChannel>& channels);
    // Calls `add` for each frame one of the three channels from `first` is
    // keyed at, with the three values there and the spline of a key there.
    static void
    KeyChannels(const std::vector<LWSChannel>& channels, int32_t first,
                const std::function<void(int32_t, const float*, const LWSEnvelopeKey&)>& add);
    // The channel's value at the frame: a key's, or between two keys
    // linearly, or its end keys' beyond them; `fallback` without keys.
    static float Sample(const LWSChannel& channel, int32_t frame, float fallback);
    static D3DXVECTOR3 FirstPosition(const QVSegment* segment);
    // The base matrix moved to the first position key, when there is one.
    static void SetFirstPositionMatrix(QVSegment* segment);
    QVRotationKeyframe* RotationKey(QVSegment* segment, float heading, float pitch, float bank);
    void Refuse(const std::string& reason) { refusal.Refuse(reason); }

    int32_t objectCount = 0;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    // Turns envelope times (seconds) into frames.
    int32_t framesPerSecond = 30;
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
