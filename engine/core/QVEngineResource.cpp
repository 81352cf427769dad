/*
 * Keeps an ordered list of resource pointers and owns what they point to: deleting an entry
 * unlinks it and then frees the object, unless its kind has no class. Lookups by name scan the
 * whole list and return the last match, or null if there is none. Deletion by name and clearing
 * both go through the deletion by pointer, so unlinking and freeing happen in one place.
 */
#include "engine/core/QVEngineResource.h"

#include "engine/core/QVString.h"

#include <algorithm>
#include <cctype>

namespace Quorvane {
namespace {

// Kinds 4 and 22 have no class: their entries are only unlinked.
bool HasClass(QV_RESOURCE_TYPE type) {
    return type != 4 && type != 22;
}

} // namespace

QVEngineResource* QVResourceList::Find(const std::string& name) const {
    const std::string wanted = UpperCased(name);
    QVEngineResource* found = nullptr;
    for (QVEngineResource* resource : resources_) {
        if (UpperCased(resource->name) == wanted) {
            found = resource;
        }
    }
    return found;
}

QVEngineResource* QVResourceList::FindCaseSensitive(const std::string& name) const {
    QVEngineResource* found = nullptr;
    for (QVEngineResource* resource : resources_) {
        if (resource->name == name) {
            found = resource;
        }
    }
    return found;
}

QVEngineResource* QVResourceList::GetResource(int32_t index) const {
    if (index < 0 || index >= GetNumResources()) {
        return nullptr;
    }
    return *std::next(resources_.begin(), index);
}

int32_t QVResourceList::GetResourceIndex(const QVEngineResource* resource) const {
    const auto it = std::find(resources_.begin(), resources_.end(), resource);
    return it == resources_.end() ? -1
                                  : static_cast<int32_t>(std::distance(resources_.begin(), it));
}

// The function must not delete the entry it is given, since erasing it would break the running
// loop.
void QVResourceList::Iterate(void (*function)(QVEngineResource*)) const {
    for (QVEngineResource* resource : resources_) {
        function(resource);
    }
}

void QVResourceList::OnLostDevice() const {
    for (QVEngineResource* resource : resources_) {
        resource->OnLostDevice();
    }
}

void QVResourceList::OnResetDevice() const {
    for (QVEngineResource* resource : resources_) {
        resource->OnResetDevice();
    }
}

void QVResourceList::Delete(QVEngineResource* resource) {
    const auto it = std::find(resources_.begin(), resources_.end(), resource);
    if (it == resources_.end()) {
        return;
    }
    // Unlinked first, so the resource is no longer in the list when its destructor runs.
    resources_.erase(it);
    if (HasClass(resource->type)) {
        delete resource;
    }
}

// Takes the first exact match, while both Find methods return the last, so with duplicate names
// they can mean different entries.
void QVResourceList::Delete(const std::string& name) {
    const auto it = std::find_if(resources_.begin(), resources_.end(),
                                 [&](const QVEngineResource* r) { return r->name == name; });
    if (it != resources_.end()) {
        Delete(*it);
    }
}

void QVResourceList::Clear() {
    // Reads the front afresh on each pass because Delete erases that entry, which would invalidate
    // an iterator held to it.
    while (!resources_.empty()) {
        Delete(resources_.front());
    }
}

} // namespace Quorvane
