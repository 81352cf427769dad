/*
 * Parses the text description of a model, one key and its values a line, into a ModelDescription.
 * ReadModelDescription feeds each line to ApplyLine, which picks the field by key and leaves
 * parsing and range checks to Sizes, Count and Word. Those write straight into the description and
 * put any complaint into a shared reason string. The first bad line ends the reading and the
 * half-filled description is dropped, so callers get either a fully checked one or an error with
 * its line number.
 */
#include "tools/vuxmodel/ModelDescription.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace vuxmodel {
namespace {

// Counts the shape builder accepts: vertex numbers of a converted mesh stay
// within 16 bits, and a shape has at least one cell.
constexpr int32_t kMaxSides = 4096;
constexpr int32_t kMaxRingsOrSegments = 255;
// Holds for each of the two counts of "points", so their product is at most 129 * 129 = 16641.
constexpr int32_t kMaxGridPoints = 129;
constexpr float kMaxExtent = 1.0e6f;

// Reads exactly count values and fails on too few or on anything left over. For whole numbers this
// also turns down "2.5": the 2 is read and ".5" remains. Values read before a failure stay in out.
template <class T> bool ReadValues(std::istringstream& words, T* out, int count) {
    for (int i = 0; i < count; ++i) {
        if (!(words >> out[i])) {
            return false;
        }
    }
    std::string rest;
    return !(words >> rest);
}

bool Sizes(std::istringstream& words, float* out, int count, float low, std::string& reason,
           const std::string& key) {
    if (!ReadValues(words, out, count)) {
        reason = key + " takes " + std::to_string(count) + " number(s)";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Written as a negated "within range" so that a NaN, for which both comparisons are false,
        // would be rejected too. Both limits are allowed values.
        if (!(out[i] >= low && out[i] <= kMaxExtent)) {
            reason = key + " is outside " + std::to_string(low) + " .. 1000000";
            return false;
        }
    }
    return true;
}

// The whole-number counterpart of Sizes, with an upper limit chosen by the caller. Both limits are
// allowed: sides accepts 3 and 4096.
bool Count(std::istringstream& words, int32_t* out, int count, int32_t low, int32_t high,
           std::string& reason, const std::string& key) {
    if (!ReadValues(words, out, count)) {
        reason = key + " takes " + std::to_string(count) + " whole number(s)";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (out[i] < low || out[i] > high) {
            reason = key + " is outside " + std::to_string(low) + ".." + std::to_string(high);
            return false;
        }
    }
    return true;
}

bool Word(std::istringstream& words, std::string& out, std::string& reason,
          const std::string& key) {
    std::string rest;
    // Order matters here: the second read succeeds only when there is an extra word, which makes
    // the line wrong.
    if (!(words >> out) || (words >> rest) || out.size() > 63) {
        reason = key + " takes one word of at most 63 characters";
        return false;
    }
    return true;
}

// Applies one line to the description and returns false with a reason when it is bad. A key given
// twice is no error; the later line overwrites the earlier values.
bool ApplyLine(const std::string& line, ModelDescription& d, std::string& reason) {
    // Without a "#", find gives npos and substr keeps the whole line. Blank and comment-only lines
    // then have no key and count as good.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string key;
    if (!(words >> key)) {
        return true;
    }
    if (key == "shape") {
        static const std::vector<std::string> kShapes = {"box", "cone", "cylinder", "sphere",
                                                         "grid"};
        if (!Word(words, d.shape, reason, key) ||
            std::find(kShapes.begin(), kShapes.end(), d.shape) == kShapes.end()) {
            // Replaces whatever Word reported, so a missing, extra or unknown shape word gives the
            // same message.
            reason = "shape is box, cone, cylinder, sphere or grid";
            return false;
        }
        return true;
    }
    if (key == "size") {
        return Sizes(words, d.size, 3, 0.0f, reason, key);
    }
    if (key == "height" || key == "radius") {
        return Sizes(words, key == "height" ? &d.height : &d.radius, 1, 0.0f, reason, key);
    }
    if (key == "offset") {
        return Sizes(words, &d.offset, 1, -kMaxExtent, reason, key);
    }
    if (key == "extent" || key == "tiles") {
        return Sizes(words, key == "extent" ? d.extent : d.tiles, 2, 0.0f, reason, key);
    }
    if (key == "rotate") {
        return Sizes(words, d.rotate, 3, -360.0f, reason, key);
    }
    if (key == "sides") {
        return Count(words, &d.sides, 1, 3, kMaxSides, reason, key);
    }
    if (key == "rings" || key == "segments") {
        return Count(words, key == "rings" ? &d.rings : &d.segments, 1, 2, kMaxRingsOrSegments,
                     reason, key);
    }
    if (key == "points") {
        return Count(words, d.points, 2, 2, kMaxGridPoints, reason, key);
    }
    if (key == "slot") {
        return Count(words, &d.slot, 1, 0, 255, reason, key);
    }
    if (key == "flip" || key == "twosided") {
        // Read as a number first so that the range check can turn down values such as 2; the flag
        // is set only after that check.
        int32_t on = 0;
        if (!Count(words, &on, 1, 0, 1, reason, key)) {
            return false;
        }
        (key == "flip" ? d.flip : d.twoSided) = on != 0;
        return true;
    }
    if (key == "colour") {
        if (!ReadValues(words, d.colour, 3) || d.colour[0] < 0 || d.colour[1] < 0 ||
            d.colour[2] < 0 || d.colour[0] > 255 || d.colour[1] > 255 || d.colour[2] > 255) {
            reason = "colour takes red, green and blue from 0 to 255";
            return false;
        }
        return true;
    }
    if (key == "material" || key == "texture" || key == "environment") {
        std::string& word = key == "material"  ? d.material
                            : key == "texture" ? d.texture
                                               : d.environment;
        return Word(words, word, reason, key);
    }
    // An unknown key is an error, so a misspelt one cannot pass unnoticed and leave its field at
    // the default.
    reason = "unknown key '" + key + "'";
    return false;
}

} // namespace

std::optional<ModelDescription> ReadModelDescription(std::istream& in, std::string& error) {
    ModelDescription d;
    std::string line;
    // Counts every line, blank and comment lines included, so the number in the error matches a
    // text editor's.
    for (int number = 1; std::getline(in, line); ++number) {
        std::string reason;
        if (!ApplyLine(line, d, reason)) {
            error = "line " + std::to_string(number) + ": " + reason;
            return std::nullopt;
        }
    }
    // The shape is the one required key; other fields keep their initial values when their lines
    // are missing.
    if (d.shape.empty()) {
        error = "no shape";
        return std::nullopt;
    }
    return d;
}

} // namespace vuxmodel
