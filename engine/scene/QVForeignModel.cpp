/*
 * Common steps for model readers: cleaning names, linking segments, walking a binary file with a
 * bounded cursor, and rolling back a failed load. A reader opens its input, narrows `limit_` to
 * the chunk at hand and calls Read, which refuses the file instead of crossing that bound. A
 * refusal does not stop control by itself, so callers test Refused, then log and undo. A
 * QVForeignLoad has to exist before the first resource is made, since Undo works from the counts
 * taken in its constructor.
 */
#include "engine/scene/QVForeignModel.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVSegment.h"

#include "engine/scene/QVObject.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace Quorvane {

namespace foreign {

namespace {

bool Dropped(unsigned char c) {
    return !std::isprint(c) || std::isspace(c) || c == '"';
}

} // namespace

std::string TrimName(std::string_view raw) {
    size_t first = 0;
    while (first < raw.size() && (raw[first] == ' ' || raw[first] == '"')) {
        ++first;
    }
    size_t last = raw.size();
    while (last > first && Dropped(static_cast<unsigned char>(raw[last - 1]))) {
        --last;
    }
    return std::string(raw.substr(first, last - first));
}

std::string CleanupName(std::string_view raw, size_t limit) {
    std::string name = TrimName(raw);
    // The N goes in before the cut, so the result stays within `limit`: "2nd wall" with a limit of
    // 6 becomes "N2nd_w".
    if (!name.empty() && std::isdigit(static_cast<unsigned char>(name[0]))) {
        name.insert(name.begin(), 'N');
    }
    if (name.size() > limit) {
        name.resize(limit);
    }
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

std::string BaseName(std::string_view path) {
    const size_t cut = path.find_last_of("/\\:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool LinkChild(QVSegment* child, QVSegment* parent) {
    if (child->parent) {
        return false;
    }
    // Walking up from the parent meets the child if the link would close a loop, which would leave
    // walks up the parent links without an end.
    for (const QVSegment* s = parent; s; s = s->parent) {
        if (s == child) {
            return false;
        }
    }
    QVSegment** link = &parent->firstChild;
    while (*link) {
        link = &(*link)->nextSibling;
    }
    *link = child;
    child->parent = parent;
    child->flags |= QV_SEGMENT_CHILD;
    return true;
}

void FinishObject(QVObject* object) {
    object->SetFaceFlags(QV_FACE_MADE, QV_FLAGS_SET);
    object->InitializeFaceNormals();
    object->InitializeVertexNormals();
    object->CalculateBoundingBox();
    if (QV.settings.pipelineMode != 0) {
        object->ConvertToTnL();
    }
}

} // namespace foreign

QVForeignLoad::QVForeignLoad() {
    for (size_t k = 0; k < kKinds.size(); ++k) {
        counts_[k] = QV.ResourceList(kKinds[k]).GetNumResources();
    }
}

void QVForeignLoad::Undo() const {
    for (size_t k = 0; k < kKinds.size(); ++k) {
        const QVResourceList& list = QV.ResourceList(kKinds[k]);
        std::vector<QVEngineResource*> made;
        // The pointers are gathered before anything is deleted, so deletion cannot shift the
        // indexes being walked. With 5 entries at the start and 8 now, entries 7, 6 and 5 go.
        for (int32_t i = list.GetNumResources() - 1; i >= counts_[k]; --i) {
            made.push_back(list.GetResource(i));
        }
        for (QVEngineResource* resource : made) {
            QV.DeleteResource(resource);
        }
    }
}

bool QVForeignInput::OpenInput(const std::string& name) {
    if (!file.fopen(name)) {
        return false;
    }
    data_ = file.GetBuffer();
    size_ = file.GetSize();
    limit_ = size_;
    position_ = 0;
    if (!data_ || size_ <= 0) {
        CloseInput();
        return false;
    }
    return true;
}

void QVForeignInput::CloseInput() {
    file.fclose();
    data_ = nullptr;
}

void QVForeignInput::Read(void* destination, int32_t bytes) {
    if (limit_ - position_ < bytes) {
        Refuse("a read past the end of its chunk");
        std::memset(destination, 0, static_cast<size_t>(bytes));
        // Moving to the limit ends loops that run while the cursor is short of the chunk's end;
        // the zeros keep the caller's value defined.
        position_ = limit_;
        return;
    }
    std::memcpy(destination, data_ + position_, static_cast<size_t>(bytes));
    position_ += bytes;
}

std::string QVForeignInput::ReadZeroEnded(int64_t longest) {
    // The zero byte itself must fall within `longest`, so a value of 80 allows at most 79
    // characters.
    const int64_t room = std::clamp<int64_t>(limit_ - position_, 0, longest);
    const auto* begin = data_ + position_;
    const auto* zero =
        static_cast<const unsigned char*>(std::memchr(begin, 0, static_cast<size_t>(room)));
    if (!zero) {
        Refuse("a string without its zero byte");
        position_ = limit_;
        return {};
    }
    position_ += zero - begin + 1;
    return std::string(reinterpret_cast<const char*>(begin), static_cast<size_t>(zero - begin));
}

void QVRefusal::Log(const char* loader, const std::string& fileName) const {
    QV.LogMessage(QV_LOG_ERROR, "%s: %s (%s)", loader, reason_.c_str(), fileName.c_str());
}

} // namespace Quorvane
