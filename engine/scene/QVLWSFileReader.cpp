/*
 * Turns a text scene into one combined object that carries names, motion and hierarchy, while the
 * models it names load as separate resources. Load makes two passes over the same buffer through
 * the shared cursor position_: the first gathers the frame range, frame rate and object count, the
 * second fills segments created from that count. Section readers consume lines in file order, so
 * their calls cannot be swapped. Parent links wait until the second pass is over. After a refusal,
 * Load undoes what was registered and restores the pipeline mode.
 */
#include "engine/scene/QVLWSFileReader.h"

#include "engine/core/QVEngine.h"
#include "engine/core/QVMatrixMath.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVObject.h"
#include "platform/win32/Path.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Quorvane {

namespace {

bool Begins(std::string_view line, std::string_view keyword) {
    return line.starts_with(keyword);
}

// These are the keywords ProcessLWS acts on. Seek stops at them, so a section lacking an optional
// line does not swallow the start of the next one.
bool BeginsSection(std::string_view line) {
    return Begins(line, "LoadObject") || Begins(line, "AddNullObject") ||
           Begins(line, "ShowCamera");
}

// The number after the line's keyword ("%s %i"); `fallback` without one.
int32_t Number(const std::string& line, int32_t fallback) {
    // The buffer holds kLineLength characters and the zero byte, matching the width 126 in the
    // format; the two must change together.
    char word[QVLWSFileReader::kLineLength + 1];
    int value = fallback;
    return std::sscanf(line.c_str(), "%126s %i", word, &value) == 2 ? value : fallback;
}

} // namespace

QVObject* QVEngine::LoadLWS(const std::string& name, float scale, long options) {
    auto reader = std::make_unique<QVLWSFileReader>(name, scale, static_cast<int32_t>(options));
    return reader->Load();
}

QVLWSFileReader::QVLWSFileReader(const std::string& name, float factor, int32_t optionBits)
    : scale(factor), options(optionBits), fileName(name) {}

QVObject* QVLWSFileReader::Load() {
    if (!file.fopen(fileName)) {
        return nullptr;
    }
    // Created before anything is registered, so that Undo covers the combined object and the
    // models loaded along the way.
    const QVForeignLoad load;
    const int32_t mode = QV.settings.pipelineMode;
    QV.SetD3DPipeline(0);
    PreprocessLWS();
    object = static_cast<QVObject*>(QV.CreateResource(fileName, QV_RESOURCE_OBJECT));
    if (!object) {
        Refuse("An error has occurred when allocating the combined object.");
    } else {
        // The segments exist before any section is parsed, so ParseObject can fetch them by
        // number.
        for (int32_t k = 0; k < objectCount; ++k) {
            object->AddSegment("");
        }
        parents.assign(static_cast<size_t>(objectCount), -1);
        object->animationLength = lastFrame;
        ProcessLWS();
    }
    file.fclose();
    if (refusal.Refused()) {
        refusal.Log("LoadLWS", fileName);
        load.Undo();
        QV.SetD3DPipeline(mode);
        return nullptr;
    }
    // Conversion happens while pipeline mode 0 is still set; the caller's mode returns only
    // afterwards, as it does on the refused path.
    if (mode != 0) {
        object->ConvertToTnL();
    }
    QV.SetD3DPipeline(mode);
    return object;
}

bool QVLWSFileReader::NextLine(std::string* line) {
    const int32_t size = file.GetSize();
    if (position_ >= size) {
        return false;
    }
    const auto* data = reinterpret_cast<const char*>(file.GetBuffer());
    int32_t end = position_;
    // The last line may lack a newline, in which case the cursor stops at the file size and the
    // next call returns false. An empty line still counts as a line.
    while (end < size && data[end] != '\n') {
        ++end;
    }
    line->assign(data + position_, static_cast<size_t>(end - position_));
    position_ = end < size ? end + 1 : end;
    if (!line->empty() && line->back() == '\r') {
        line->pop_back();
    }
    // The cut bounds what the sscanf calls see, while the cursor has already passed the whole
    // line, so the excess is dropped and not read as a line of its own.
    if (line->size() > kLineLength) {
        line->resize(kLineLength);
    }
    return true;
}

bool QVLWSFileReader::Seek(std::string_view keyword, std::string* line) {
    for (int32_t before = position_; NextLine(line); before = position_) {
        if (Begins(*line, keyword)) {
            return true;
        }
        if (BeginsSection(*line)) {
            // Stepping back hands the section's first line to ProcessLWS again.
            position_ = before;
            return false;
        }
    }
    return false;
}

// The three loops share one cursor, so each sees only the lines after the previous match. Without
// a FirstFrame line the first loop runs to the end of the file, leaving lastFrame and objectCount
// at 0.
void QVLWSFileReader::PreprocessLWS() {
    std::string line;
    position_ = 0;
    while (NextLine(&line)) {
        if (Begins(line, "FirstFrame")) {
            firstFrame = Number(line, 0);
            break;
        }
    }
    while (NextLine(&line)) {
        if (Begins(line, "LastFrame")) {
            lastFrame = Number(line, 0);
            break;
        }
    }
    while (NextLine(&line)) {
        if (Begins(line, "LoadObject") || Begins(line, "AddNullObject")) {
            ++objectCount;
        } else if (Begins(line, "FramesPerSecond")) {
            // The rate is needed before the second pass, since ReadEnvelope multiplies times by
            // it. It is kept at 1 or more, and a line without a number leaves the default of 30.
            framesPerSecond = std::max(1, Number(line, framesPerSecond));
        }
    }
}

void QVLWSFileReader::ProcessLWS() {
    position_ = 0;
    int32_t k = 0;
    std::string line;
    while (!refusal.Refused() && NextLine(&line)) {
        if (Begins(line, "LoadObject") || Begins(line, "AddNullObject")) {
            // This pass starts at the top of the file, but the count covers only sections after
            // LastFrame, so there can be more sections than segments. The surplus is skipped to
            // keep k in range.
            if (k >= objectCount) {
                QV.LogMessage(QV_LOG_WARNING, "LoadLWS: %s: an object before LastFrame skipped",
                              fileName.c_str());
                continue;
            }
            ParseObject(line, k++);
        } else if (Begins(line, "ShowCamera")) {
            ParseCamera();
        }
    }
    // A section may name a parent that appears later in the file, so linking waits until all have
    // been read.
    if (!refusal.Refused()) {
        LinkHierarchy();
    }
}

void QVLWSFileReader::ParseObject(std::string_view line, int32_t k) {
    std::string name;
    if (!LoadSectionObject(line, &name)) {
        return;
    }
    QVSegment* segment = object->GetSegment(k);
    segment->name = name.substr(0, 255);
    segment->index = k;
    segment->pivot = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    ParseMotion(segment);
    ParseSectionRest(segment, k);
}

bool QVLWSFileReader::LoadSectionObject(std::string_view line, std::string* name) {
    if (Begins(line, "AddNullObject")) {
        char word[kLineLength + 1] = {};
        char second[kLineLength + 1] = {};
        std::sscanf(std::string(line).c_str(), "%126s %126s", word, second);
        *name = second;
        auto* dummy = static_cast<QVObject*>(QV.CreateResource("dummy", QV_RESOURCE_OBJECT));
        if (!dummy) {
            Refuse("no null object could be made");
            return false;
        }
        QVSegment* segment = dummy->AddSegment("dummy");
        segment->vertices = AllocArray<QV_VERTEX>(1);
        segment->vertexData = AllocArray<QV_VERTEX_DATA>(1);
        if (!segment->vertices || !segment->vertexData) {
            Refuse("no memory for a null object");
            return false;
        }
        // The count is raised only once both arrays exist, so a null object that ran out of memory
        // never claims a vertex.
        segment->vertexCount = 1;
        segment->vertices[0].data = segment->vertexData;
        return true;
    }
    *name = line.size() < 12 ? std::string() : foreign::TrimName(line.substr(11));
    QVObject* loaded =
        plat::IsSafeRelativePath(*name) ? QV.LoadLWO(*name, scale, options) : nullptr;
    // A path that was turned down and a file that did not load end the same way: the whole scene
    // is refused, not just this object.
    if (!loaded) {
        Refuse("Cannot find " + *name + ".");
        return false;
    }
    loaded->InitializeFaceNormals();
    loaded->InitializeVertexNormals();
    return true;
}

int32_t QVLWSFileReader::KeyCount() {
    std::string line;
    int count = -1;
    // The first line read is skipped and the second must begin with the count. Zero is accepted
    // and means a motion without keys.
    if (!NextLine(&line) || !NextLine(&line) || std::sscanf(line.c_str(), "%i", &count) != 1 ||
        count < 0) {
        Refuse("a motion without its key count");
        return -1;
    }
    return count;
}

bool QVLWSFileReader::KeyLines(std::string* first, std::string* second) {
    if (!NextLine(first) || !NextLine(second)) {
        Refuse("a motion ending before its keys");
        return false;
    }
    return true;
}

void QVLWSFileReader::LinkHierarchy() {
    for (int32_t k = 0; k < objectCount; ++k) {
        const int32_t p = parents[static_cast<size_t>(k)];
        if (p == -1) {
            continue;
        }
        // A bad parent number or a link LinkChild rejects costs only the link: the object stays in
        // the scene without a parent.
        if (p < 0 || p >= objectCount ||
            !foreign::LinkChild(object->GetSegment(k), object->GetSegment(p))) {
            QV.LogMessage(QV_LOG_WARNING, "LoadLWS: %s: object %d not linked under object %d",
                          fileName.c_str(), k + 1, p + 1);
        }
    }
}

} // namespace Quorvane
