// The envelopes of later LightWave scenes: a motion given as one envelope
// per channel (position x, y, z; heading, pitch, bank in radians; scale x,
// y, z), each a list of keys at times in seconds. The channels are merged
// into the engine's position, rotation and scale keys at the frames any of
// their channels is keyed at; a channel not keyed there gives its value
// between its keys, linearly.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVLWSFileReader.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

namespace Quorvane {

namespace {

constexpr int32_t kChannels = 9;
// "Key" and a value: no key line is shorter.
constexpr int32_t kShortestKeyLine = 5;
// These count only when another channel of the same triple is keyed: a scale with only x keyed at
// 2 becomes (2, 1, 1), not (2, 0, 0).
constexpr float kChannelDefaults[kChannels] = {0, 0, 0, 0, 0, 0, 1, 1, 1};

// Strips leading blanks only, since envelope lines may be indented. The result points into the
// caller's line and is stale once that line is read over.
std::string_view Trimmed(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

} // namespace

// Relies on the keys being ordered by frame, as ReadEnvelope leaves them. With keys of 10 at frame
// 0 and 30 at frame 20, frame 5 gives t = 0.25 and the value 15. Where several keys share a frame,
// the first gives the value at that frame and the last starts the stretch that follows.
float QVLWSFileReader::Sample(const LWSChannel& channel, int32_t frame, float fallback) {
    if (channel.empty()) {
        return fallback;
    }
    if (frame <= channel.front().frame) {
        return channel.front().value;
    }
    for (size_t k = 1; k < channel.size(); ++k) {
        const LWSEnvelopeKey& a = channel[k - 1];
        const LWSEnvelopeKey& b = channel[k];
        if (frame <= b.frame) {
            const float span = static_cast<float>(b.frame - a.frame);
            const float t = span > 0.0f ? static_cast<float>(frame - a.frame) / span : 1.0f;
            return a.value + (b.value - a.value) * t;
        }
    }
    return channel.back().value;
}

bool QVLWSFileReader::ReadEnvelope(LWSChannel* channel) {
    std::string line;
    int count = -1;
    // Each key needs a line of at least kShortestKeyLine bytes, so with 100 bytes left a count
    // above 20 cannot be true and is refused before any key is read.
    if (!NextLine(&line) || !Trimmed(line).starts_with("{") || !NextLine(&line) ||
        std::sscanf(line.c_str(), "%i", &count) != 1 || count < 0 ||
        count > (file.GetSize() - position_) / kShortestKeyLine) {
        Refuse("an envelope without a sound key count");
        return false;
    }
    for (int32_t k = 0; k < count; ++k) {
        LWSEnvelopeKey key;
        float time = 0.0f;
        char word[kLineLength + 1];
        // The value comes before the time, and only these two must follow the word; missing spline
        // fields stay 0. The finite test is needed for NaN, which would slip past the comparison
        // with 1e9. That bound also keeps the difference of two frames, at most 2e9, within
        // int32_t when Sample subtracts them.
        if (!NextLine(&line) ||
            std::sscanf(line.c_str(), "%126s %f %f %i %f %f %f", word, &key.value, &time,
                        &key.shape, &key.tension, &key.continuity, &key.bias) < 3 ||
            std::string_view(word) != "Key" || !std::isfinite(time) ||
            std::fabs(time * static_cast<float>(framesPerSecond)) > 1e9f) {
            Refuse("an envelope key that cannot be read");
            return false;
        }
        // Times round to the nearest frame, so at 30 frames per second both 0.5 and 0.51 seconds
        // become frame 15.
        key.frame = static_cast<int32_t>(std::lround(time * static_cast<float>(framesPerSecond)));
        channel->push_back(key);
    }
    // Stable, so keys that land on the same frame keep their file order, which decides the one
    // Sample and KeyChannels pick.
    std::stable_sort(
        channel->begin(), channel->end(),
        [](const LWSEnvelopeKey& a, const LWSEnvelopeKey& b) { return a.frame < b.frame; });
    // Lines between the last key and the closing brace are passed over, leaving the cursor at the
    // line after the envelope.
    while (NextLine(&line)) {
        if (Trimmed(line).starts_with("}")) {
            return true;
        }
    }
    Refuse("an envelope without its end");
    return false;
}

bool QVLWSFileReader::ReadChannels(const std::string& countLine, std::vector<LWSChannel>* out) {
    char word[kLineLength + 1];
    int count = -1;
    if (std::sscanf(countLine.c_str(), "%126s %i", word, &count) != 2 || count < 0 ||
        count > (file.GetSize() - position_) / kShortestKeyLine) {
        Refuse("a channel count that cannot be read");
        return false;
    }
    // All nine slots exist whatever the file lists, so KeyChannels can index them unchecked; a
    // channel that is not given stays empty.
    out->assign(kChannels, LWSChannel());
    std::string line;
    for (int32_t c = 0; c < count; ++c) {
        int number = -1;
        if (!NextLine(&line) || std::sscanf(line.c_str(), "%126s %i", word, &number) != 2 ||
            std::string_view(word) != "Channel") {
            Refuse("a channel that cannot be read");
            return false;
        }
        LWSChannel channel;
        if (!ReadEnvelope(&channel)) {
            return false;
        }
        // An envelope with another number has still been read in full, which keeps the cursor in
        // step, and is then dropped. A repeated number replaces the earlier channel.
        if (number >= 0 && number < kChannels) {
            (*out)[static_cast<size_t>(number)] = std::move(channel);
        }
    }
    return true;
}

void QVLWSFileReader::KeyChannels(
    const std::vector<LWSChannel>& channels, int32_t first,
    const std::function<void(int32_t, const float*, const LWSEnvelopeKey&)>& add) {
    // The set merges the key frames of the three channels, sorted and without duplicates. With x
    // keyed at 0 and 10 and y at 5, keys are added at 0, 5 and 10, the one at 5 taking x halfway
    // between its neighbours.
    std::set<int32_t> frames;
    for (int32_t c = first; c < first + 3; ++c) {
        for (const LWSEnvelopeKey& key : channels[static_cast<size_t>(c)]) {
            frames.insert(key.frame);
        }
    }
    for (const int32_t frame : frames) {
        float values[3];
        LWSEnvelopeKey spline;
        bool found = false;
        for (int32_t c = first; c < first + 3; ++c) {
            const LWSChannel& channel = channels[static_cast<size_t>(c)];
            values[c - first] = Sample(channel, frame, kChannelDefaults[c]);
            for (const LWSEnvelopeKey& key : channel) {
                // When several channels are keyed at this frame, the spline of the first one in
                // channel order serves all three values. Each frame in the set came from one of
                // these channels, so a match is found.
                if (!found && key.frame == frame) {
                    spline = key;
                    found = true;
                }
            }
        }
        add(frame, values, spline);
    }
}

void QVLWSFileReader::ApplyChannels(QVSegment* segment, const std::vector<LWSChannel>& channels) {
    // A key has one set of spline values for the whole vector. Shapes other than the linear one
    // get no flag and rely on tension, continuity and bias.
    const auto spline = [](QVKeyframe* key, int32_t frame, const LWSEnvelopeKey& from) {
        key->frame = frame;
        key->flags = from.shape == kEnvelopeLinearShape ? QV_KEY_LINEAR : 0;
        key->tension = from.tension;
        key->continuity = from.continuity;
        key->bias = from.bias;
    };
    // Only positions take the load's scale; angles turn from radians to degrees for RotationKey,
    // and scale factors go in as they are. A triple without keys adds nothing to the segment. Keys
    // are appended in rising frame order.
    KeyChannels(channels, 0, [&](int32_t frame, const float* v, const LWSEnvelopeKey& from) {
        QVPositionKeyframe* key = segment->keyframes.positions->AddKey();
        key->position = D3DXVECTOR3(v[0], v[1], v[2]) * scale;
        spline(key, frame, from);
    });
    KeyChannels(channels, 3, [&](int32_t frame, const float* v, const LWSEnvelopeKey& from) {
        QVRotationKeyframe* key =
            RotationKey(segment, scene::Degrees(v[0]), scene::Degrees(v[1]), scene::Degrees(v[2]));
        spline(key, frame, from);
    });
    KeyChannels(channels, 6, [&](int32_t frame, const float* v, const LWSEnvelopeKey& from) {
        QVScaleKeyframe* key = segment->keyframes.scales->AddKey();
        key->scale = D3DXVECTOR3(v[0], v[1], v[2]);
        spline(key, frame, from);
    });
}

} // namespace Quorvane
