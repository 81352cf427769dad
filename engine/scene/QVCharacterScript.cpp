// The character script and the motion-list files: keyword lines that fill the
// type's layers and each layer's motions with their events. Lines that refer
// to something not there (no layer yet, an index past a list) are ignored.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCharacter.h"
#include "engine/scene/QVScriptReader.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace Quorvane {
namespace {

// Fills a character type from its script and a layer's motions from a motion-list file, one
// keyword line at a time. ScriptLine takes the type-wide words and hands the rest to LayerLine,
// while MotionReader tries its list words, then MotionLine, then EventLine. Both keep a current
// position (layer and box, or motion and event) that one line sets and later lines write to, so
// the order of lines in a file matters. A count that would take the layers, motions or events past
// kMaxScriptCount is ignored as a whole.
bool ValidCount(int32_t n) {
    return n >= 0 && n <= kMaxScriptCount;
}

// What the motion-list reader works on.
struct MotionReader {
    // The list belongs to the layer's type, not to the reader. The motion and event pointers stay
    // valid while the vectors grow, because the records are held by unique pointers and do not
    // move.
    QV_CHARACTER_MOTIONLIST* list = nullptr;
    QV_CHARACTER_MOTION* motion = nullptr;
    QV_CHARACTER_EVENT* event = nullptr;
    // The count from the latest NUM_EVENTS line, raised by one for each event that EVENT_NUMBER
    // appends.
    int32_t declaredEvents = 0;
    // Given to each new collision event, until an EVENT_HITDISTANCE line replaces it.
    float defaultHitDistance = 0.0f;

    void Line(const std::string& line, const std::string& keyword);
    bool MotionLine(QVScriptArgs& args, const std::string& keyword);
    void EventLine(const std::string& line, QVScriptArgs& args, const std::string& keyword);
    void EventType(const std::string& word);
    void AddEvents(int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            motion->events.push_back(std::make_unique<QV_CHARACTER_EVENT>());
        }
    }
};

void MotionReader::Line(const std::string& line, const std::string& keyword) {
    QVScriptArgs args(line);
    int32_t n = 0;
    if (keyword == "NUM_MOTIONS") {
        // ValidCount rules out negative numbers before the cast to an unsigned type. The second
        // test covers repeated lines, which add to the list: with 1000 motions present, 24 more
        // are accepted and 25 are not.
        if (args.Int(&n) && ValidCount(n) &&
            list->motions.size() + static_cast<size_t>(n) <= kMaxScriptCount) {
            for (int32_t i = 0; i < n; ++i) {
                list->motions.push_back(std::make_unique<QV_CHARACTER_MOTION>());
            }
        }
    } else if (keyword == "MOTION") {
        if (args.Int(&n)) {
            const bool valid = n >= 0 && static_cast<size_t>(n) < list->motions.size();
            // An index outside the list clears the current motion, so the lines after it are
            // ignored instead of changing the motion before. The event is cleared too, since it
            // belongs to the motion being left.
            motion = valid ? list->motions[static_cast<size_t>(n)].get() : nullptr;
            event = nullptr;
        }
    } else if (motion && !MotionLine(args, keyword) && event) {
        EventLine(line, args, keyword);
    }
}

// Returns true for a known keyword even if its arguments were bad, so that such a line is not
// offered to the event as well. MOTION_INPUT is accepted in this way and has no effect.
bool MotionReader::MotionLine(QVScriptArgs& args, const std::string& keyword) {
    int32_t values[2] = {};
    if (keyword == "MOTION_NAME") {
        if (args.Word(&motion->name)) {
            // Naming a motion also sets its defaults, so MOTION_NAME has to come before the
            // distance and BLOCK_FRAME lines; a later one would put 50 and 5000 back and clear the
            // block flag.
            motion->minimumDistance = 50.0f;
            motion->maximumDistance = 5000.0f;
            motion->blockFlag = 0;
        }
    } else if (keyword == "MOTION_FRAMES") {
        if (args.Ints(values, 2)) {
            motion->startFrame = values[0];
            motion->endFrame = values[1];
        }
    } else if (keyword == "REACT_NAME") {
        args.Word(&motion->reactName);
    } else if (keyword == "MOTION_INPUT") {
    } else if (keyword == "MIN_DISTANCE") {
        args.Float(&motion->minimumDistance);
    } else if (keyword == "MAX_DISTANCE") {
        args.Float(&motion->maximumDistance);
    } else if (keyword == "MOTION_STRENGTH") {
        args.Float(&motion->strength);
    } else if (keyword == "BLOCK_FRAME") {
        if (args.Int(&motion->blockFrame)) {
            motion->blockFlag = 1;
        }
    } else if (keyword == "NUM_EVENTS") {
        if (args.Int(values) && ValidCount(values[0]) &&
            motion->events.size() + static_cast<size_t>(values[0]) <= kMaxScriptCount) {
            declaredEvents = motion->eventCount = values[0];
            AddEvents(values[0]);
            // The last event becomes the current one, so event lines that follow without an
            // EVENT_NUMBER go to it. A count of 0 on a motion without events leaves no current
            // event.
            event = motion->events.empty() ? nullptr : motion->events.back().get();
        }
    } else if (keyword == "EVENT_NUMBER") {
        // One past the last event appends one; further on is ignored.
        if (args.Int(values) && values[0] >= 0 && values[0] <= declaredEvents &&
            values[0] <= static_cast<int32_t>(motion->events.size()) &&
            motion->events.size() < kMaxScriptCount) {
            // After NUM_EVENTS 2, EVENT_NUMBER 0 or 1 selects an existing event, while
            // EVENT_NUMBER 2 appends a third and raises both counts to 3. EVENT_NUMBER 4 would
            // then be ignored by the test above.
            if (values[0] >= declaredEvents ||
                values[0] >= static_cast<int32_t>(motion->events.size())) {
                AddEvents(1);
                ++declaredEvents;
                ++motion->eventCount;
            }
            event = motion->events[static_cast<size_t>(values[0])].get();
        }
    } else {
        return false;
    }
    return true;
}

// Needs a current event, which Line has checked. An unknown word returns before anything changes,
// so the event keeps its kind and record.
void MotionReader::EventType(const std::string& word) {
    static const std::map<std::string, int32_t> kinds = {{"SOUND", QV_EVENT_SOUND},
                                                         {"EMITTER", QV_EVENT_EMITTER},
                                                         {"COLLISION", QV_EVENT_COLLISION},
                                                         {"SPEED", QV_EVENT_SPEED},
                                                         {"TRAIL_COLOR", QV_EVENT_TRAIL_COLOR},
                                                         {"TRAIL", QV_EVENT_TRAIL}};
    const auto found = kinds.find(word);
    if (found == kinds.end()) {
        return;
    }
    QV_CHARACTER_EVENT& e = *event;
    e.kind = found->second;
    // Every record is dropped before the new one is made, so an event never holds two kinds.
    // Repeating EVENT_TYPE, even with the same word, therefore discards the values read so far.
    e.sound.reset();
    e.emitter.reset();
    e.collision.reset();
    e.speed.reset();
    e.trailColour.reset();
    e.trail.reset();
    switch (e.kind) {
    case QV_EVENT_SOUND:
        e.sound = std::make_unique<QV_CHARACTER_EVENT_SOUND>();
        break;
    case QV_EVENT_EMITTER:
        e.emitter = std::make_unique<QV_CHARACTER_EVENT_EMITTER>();
        break;
    case QV_EVENT_COLLISION:
        e.collision = std::make_unique<QV_CHARACTER_EVENT_COLLISION>();
        e.collision->hitDistance = defaultHitDistance;
        break;
    case QV_EVENT_SPEED:
        e.speed = std::make_unique<QV_CHARACTER_EVENT_SPEED>();
        break;
    case QV_EVENT_TRAIL_COLOR:
        e.trailColour = std::make_unique<QV_CHARACTER_EVENT_COLOR>();
        break;
    // Only TRAIL arrives here, as the table holds no kinds beyond the six.
    default:
        e.trail = std::make_unique<QV_CHARACTER_EVENT_TRAIL>();
        break;
    }
}

// Words that fill a record are tested together with the record's pointer, so EVENT_TYPE must come
// before them. A word meant for another kind finds no branch and is ignored; EVENT_FRAME works for
// any kind.
void MotionReader::EventLine(const std::string& line, QVScriptArgs& args,
                             const std::string& keyword) {
    QV_CHARACTER_EVENT& e = *event;
    std::string word;
    float f[3] = {};
    int32_t n[5] = {};
    if (keyword == "EVENT_FRAME") {
        args.Int(&e.frame);
    } else if (keyword == "EVENT_TYPE") {
        if (args.Word(&word)) {
            EventType(word);
        }
    } else if (e.collision && keyword == "EVENT_HEIGHT") {
        static const std::map<std::string, int32_t> heights = {{"LOW", 1}, {"MED", 2}, {"HIGH", 3}};
        // A word outside the table leaves the height as it was; at() would throw for it, hence the
        // count test first.
        if (args.Word(&word) && heights.count(word)) {
            e.collision->height = heights.at(word);
        }
    } else if (e.collision && keyword == "EVENT_DAMAGE") {
        args.Float(&e.collision->damage);
    } else if (e.collision && keyword == "EVENT_HITDISTANCE") {
        args.Float(&e.collision->hitDistance);
    } else if (e.speed && keyword == "EVENT_SPEED") {
        if (args.Floats(f, 3)) {
            e.speed->speed = D3DXVECTOR3(f[0], f[1], f[2]);
        }
    } else if (e.trailColour && keyword == "EVENT_COLOR") {
        if (args.Ints(n, 3)) {
            // Packs red, green and blue from the top byte down with 255 in the lowest: 255 128 0
            // becomes 0xFF8000FF. Only the low 8 bits of each number are kept, so 256 counts as 0.
            e.trailColour->colour = (static_cast<uint32_t>(n[0] & 0xFF) << 24) |
                                    (static_cast<uint32_t>(n[1] & 0xFF) << 16) |
                                    (static_cast<uint32_t>(n[2] & 0xFF) << 8) | 0xFFu;
        }
    } else if (e.trail && keyword == "EVENT_TRAIL") {
        args.Ints(e.trail->values, 5);
    } else if (e.sound && keyword == "SOUND_NAME") {
        if (args.Word(&word)) {
            e.sound->name = UpperCased(word);
            // A name that could leave the library is kept but never read.
            if (plat::IsSafeRelativePath(e.sound->name)) {
                QV.media.soundEngine.LoadWAV(e.sound->name);
            }
        }
    } else if (e.sound && keyword == "SOUND_DISTANCE") {
        if (args.Floats(f, 2)) {
            e.sound->minimumDistance = f[0];
            e.sound->maximumDistance = f[1];
        }
    } else if (e.emitter && keyword == "EMITTER_NUMBER") {
        if (args.Int(&e.emitter->type)) {
            // A new number clears the opposite mark, so EMITTER_OPPOSITE only lasts when it
            // follows EMITTER_NUMBER.
            e.emitter->opposite = 0;
        }
    } else if (e.emitter && keyword == "EMITTER_OPPOSITE") {
        e.emitter->opposite = 1;
    } else if (e.emitter && keyword == "EMITTER_LOCATION") {
        if (args.Floats(f, 3)) {
            e.emitter->location = D3DXVECTOR3(f[0], f[1], f[2]);
        }
    } else if (e.emitter && keyword == "EMITTER_VELOCITY") {
        if (args.Floats(f, 3)) {
            e.emitter->velocity = D3DXVECTOR3(f[0], f[1], f[2]);
        }
    } else if (e.emitter && keyword == "EMITTER_BONE") {
        // Skips the 12 letters of the keyword and one separator. Taking the rest of the line keeps
        // a bone name with spaces whole. Only the name is stored here, not the bone's index.
        e.emitter->boneName = RestOfLine(line, 13);
    }
}

} // namespace

// Resets the transform, the flags and the current layer and box before reading. The layer list is
// not emptied, and NUM_LAYERS adds to whatever it holds. The result is 0 in every case.
int32_t QVCharacter::ParseCharacterScript(const std::string& scriptName) {
    scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
    rotation = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    flags = 0;
    currentLayer_ = nullptr;
    currentBox_ = 0;
    ReadScriptLines(scriptName, [this](const std::string& line, const std::string& keyword) {
        ScriptLine(line, keyword);
    });
    return 0;
}

void QVCharacter::ScriptLine(const std::string& line, const std::string& keyword) {
    QVScriptArgs args(line);
    float f[3] = {};
    int32_t n = 0;
    if (keyword == "MAX_HEALTH") {
        args.Float(&maximumHealth);
    } else if (keyword == "OMIT_NORMALS") {
        flags |= QV_CHARACTER_OMIT_NORMALS;
    } else if (keyword == "HARDWARE_SKINNING") {
        flags |= QV_CHARACTER_HARDWARE_SKINNING;
    } else if (keyword == "SHARE_ANIMATIONS") {
        // The flag is set only together with a source name, so a line without a name does not turn
        // sharing on.
        if (args.Word(&sharedAnimationSource)) {
            flags |= QV_CHARACTER_SHARES_ANIMATION;
        }
    } else if (keyword == "SCALE") {
        if (args.Floats(f, 3)) {
            scale = D3DXVECTOR3(f[0], f[1], f[2]);
        }
    } else if (keyword == "ROTATION") {
        if (args.Floats(f, 3)) {
            rotation = D3DXVECTOR3(f[0], f[1], f[2]);
        }
    } else if (keyword == "NUM_LAYERS") {
        // Demanding at least one layer makes sure that back() below has an element to return.
        if (args.Int(&n) && n > 0 && layers.size() + static_cast<size_t>(n) <= kMaxScriptCount) {
            for (int32_t i = 0; i < n; ++i) {
                layers.push_back(std::make_unique<QV_CHARACTER_MESHLAYER>());
            }
            layerCount = LayerCount();
            // The last of the new layers becomes current, so a script with NUM_LAYERS 1 can go on
            // to layer lines without a MESH_LAYER line.
            currentLayer_ = layers.back().get();
        }
    } else if (keyword == "BBOXLAYER" || keyword == "MESH_LAYER") {
        // A bad index keeps the current layer, unlike MOTION in the motion list, which drops the
        // current motion.
        if (args.Int(&n) && Layer(n)) {
            currentLayer_ = Layer(n);
        }
    } else if (currentLayer_) {
        LayerLine(currentLayer_, line, keyword);
    }
}

void QVCharacter::LayerLine(QV_CHARACTER_MESHLAYER* layer, const std::string& line,
                            const std::string& keyword) {
    static const std::map<std::string, int32_t> kinds = {{"ANM", QV_ANIMATION_ANM},
                                                         {"ANB", QV_ANIMATION_ANB},
                                                         {"ANS", QV_ANIMATION_ANS},
                                                         {"MRP", QV_ANIMATION_MRP},
                                                         {"ATTACHED", QV_ANIMATION_ATTACHED}};
    // Built anew on each call because it points at the fields of this particular layer, while the
    // table of kinds is constant and can be static.
    const std::map<std::string, std::string*> files = {
        {"MESH_FILE", &layer->meshFile},      {"BONES_FILE", &layer->bonesFile},
        {"ANIM_FILE", &layer->animationFile}, {"WEIGHT_FILE", &layer->weightFile},
        {"PART_FILE", &layer->particleFile},  {"MOT_FILE", &layer->motionFile}};
    QVScriptArgs args(line);
    float f[3] = {};
    int32_t n = 0;
    std::string word;
    // Chosen before the keyword is looked at, so a BBOXSEG line takes effect from the next line
    // on. The box number carries over when the current layer changes.
    QV_CHARACTER_BBOX& box = layer->boxes[static_cast<size_t>(currentBox_)];
    if (keyword == "BBOXSEG") {
        if (args.Int(&n) && n >= 0 && n < kBoundingBoxSlots) {
            currentBox_ = n;
            // Only BBOXSEG enables a box. BBOXMIN or BBOXMAX before the first BBOXSEG of a script
            // writes to box 0 without enabling it.
            layer->boxes[static_cast<size_t>(n)].enabled = 1;
        }
    } else if (keyword == "BBOXMIN") {
        if (args.Floats(f, 3)) {
            box.minX = f[0], box.minY = f[1], box.minZ = f[2];
        }
    } else if (keyword == "BBOXMAX") {
        if (args.Floats(f, 3)) {
            box.maxX = f[0], box.maxY = f[1], box.maxZ = f[2];
        }
    } else if (keyword == "LAYER_ACTIVE") {
        args.Int(&layer->active);
    } else if (keyword == "ANIMATION_TYPE") {
        // An unknown word keeps the kind as it was, which is ANM (0) for a new layer.
        if (args.Word(&word) && kinds.count(word)) {
            layer->motionData.kind = kinds.at(word);
        }
    } else if (keyword == "MESH_LOCATION_OFFSET") {
        if (args.Floats(f, 3)) {
            layer->meshLocationOffset = D3DXVECTOR3(f[0], f[1], f[2]);
        }
    } else if (files.count(keyword)) {
        args.Word(files.at(keyword));
    } else if (keyword == "ATTACH_BONE") {
        // Skips the 11 letters of the keyword and one separator, so that a bone name may contain
        // spaces.
        layer->attachBone = RestOfLine(line, 12);
    }
}

void QVCharacter::ParseCharacterMotions(const std::string& fileName, int32_t layer) {
    QV_CHARACTER_MESHLAYER* target = Layer(layer);
    // The layer's motionList must be set before this is called; otherwise nothing is read.
    if (!target || !target->motionList || fileName.empty()) {
        return;
    }
    // Each file starts with a fresh reader and so without a current motion: until a valid MOTION
    // line, only NUM_MOTIONS has an effect. The motions are added to those already in the list,
    // and MOTION numbers count from the start of the whole list.
    MotionReader reader;
    reader.list = target->motionList;
    reader.defaultHitDistance = defaultHitDistance;
    ReadScriptLines(fileName, [&reader](const std::string& line, const std::string& keyword) {
        reader.Line(line, keyword);
    });
}

// Reads the type's script for the one keyword that names an animation source and leaves this
// object's own fields alone. Returns true when no source is named, when it is already loaded or
// when it loads now, and false only after the fatal error.
bool QVCharacter::SearchForSharedAnimation(const std::string& typeName) {
    std::string source;
    QV.fileSystem.OpenLibrary(typeName + ".chr");
    ReadScriptLines(typeName + ".scr",
                    [&source](const std::string& line, const std::string& keyword) {
                        if (keyword == "SHARE_ANIMATIONS") {
                            QVScriptArgs(line).Word(&source);
                        }
                    });
    if (source.empty() || QV.FindResource(source, QV_RESOURCE_CHARACTER)) {
        return true;
    }
    if (!QV.LoadCharacterType(source)) {
        QV.FatalError("Cannot find animation source", source.c_str());
        return false;
    }
    return true;
}

// The comparison is exact, including case, unlike FindKeyframeSet. The first of several equal
// names wins, and the result is the same index a MOTION line uses.
int32_t QVCharacter::FindMotion(const std::string& motionName, int32_t layer) const {
    const QV_CHARACTER_MESHLAYER* l = Layer(layer);
    if (!l || !l->motionList) {
        return -1;
    }
    const auto& motions = l->motionList->motions;
    for (size_t i = 0; i < motions.size(); ++i) {
        if (motions[i]->name == motionName) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Returns null for any index outside the list, which lets callers pass numbers straight from a
// script and test only the pointer. The layer stays owned by the type.
QV_CHARACTER_MESHLAYER* QVCharacter::Layer(int32_t index) const {
    return index >= 0 && index < LayerCount() ? layers[static_cast<size_t>(index)].get() : nullptr;
}

} // namespace Quorvane
