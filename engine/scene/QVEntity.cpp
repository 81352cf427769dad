// An entity's life and movement: construction, the engine's factory, and the
// changes of the entity's and its segments' position, rotation and scale.
#include "engine/scene/QVEntity.h"

#include "engine/core/QVEngine.h"
#include "engine/scene/QVArrays.h"
#include "engine/scene/QVObject.h"
#include "engine/scene/QVSceneMath.h"

#include <algorithm>

namespace Quorvane {

// Creates entities, binds them to an object and changes their placement. CreateEntity makes the
// resource, has Attach allocate one set of records per segment and poses an animated object at
// time 0. The movement methods only alter a transformation and set a changed bit; they rebuild no
// matrix. Segment operations go through ChangeSegment, which checks the index, sets the bit and
// returns the record to write to.
QVEntity::QVEntity() : localMatrix(scene::Identity()) {
    transform.rotationMatrix = scene::Identity();
}

// Releases the per-segment records only; the object is shared and not owned.
QVEntity::~QVEntity() {
    QV.free(segmentFlags);
    QV.free(segmentMatrices);
    QV.free(segmentTransforms);
}

QVEntity* QVEngine::CreateEntity(QVObject* shown, const std::string& entityName) {
    if (!shown) {
        LogMessage(QV_LOG_ERROR, "CreateEntity: no object for entity \"%s\"", entityName.c_str());
        return nullptr;
    }
    auto* entity = static_cast<QVEntity*>(CreateResource(entityName, QV_RESOURCE_ENTITY));
    if (!entity) {
        return nullptr;
    }
    entity->Attach(shown);
    entity->SetScale(D3DXVECTOR3(1.0f, 1.0f, 1.0f));
    // A negative length leaves the entity in the pose Attach gave it. Otherwise the absolute
    // rotation keys are composed before the first sampling.
    if (shown->animationLength >= 0) {
        entity->KF_BuildRotMatrix();
        entity->Animate(0.0f);
    }
    return entity;
}

// Expects an entity without records, since the three array pointers are simply overwritten.
void QVEntity::Attach(QVObject* shown) {
    object = shown;
    const int32_t n = shown->GetNumSegments();
    segmentTransforms = AllocArray<QVTransformation>(n);
    segmentFlags = AllocArray<int32_t>(n);
    segmentMatrices = AllocArray<D3DXMATRIX>(n);
    // Has to be set before the loop: SegmentRecords is limited by this value and would still
    // return 0.
    segmentRecords_ = n;
    for (int32_t i = 0; i < SegmentRecords(); ++i) {
        QVTransformation& t = segmentTransforms[i];
        const D3DXMATRIX& base = shown->segments[static_cast<size_t>(i)]->matrix;
        t.rotationMatrix = scene::Identity();
        // The segment starts at the translation row of its base matrix; rotation and scale start
        // neutral.
        t.position += D3DXVECTOR3(base._41, base._42, base._43);
        t.scale = D3DXVECTOR3(1.0f, 1.0f, 1.0f);
        segmentFlags[i] |= QV_SEGMENT_CHANGED;
    }
}

int32_t QVEntity::SegmentRecords() const {
    // All or nothing: if one of the three arrays is missing the entity counts as having no
    // segments, so loops bounded by this count never touch a null array.
    if (!object || !segmentTransforms || !segmentFlags || !segmentMatrices) {
        return 0;
    }
    // The object's segment count may change after Attach. Records made for 5 segments give 3 when
    // the object now has 3, and still 5 when it has 8.
    return std::min(segmentRecords_, object->GetNumSegments());
}

bool QVEntity::HasRecord(const QVSegment* segment) const {
    return segment->index >= 0 && segment->index < SegmentRecords();
}

void QVEntity::Move(D3DXVECTOR3 d) {
    transform.position += d;
    // Each change of the entity's transformation needs this bit, or localMatrix goes on being used
    // with the old placement.
    entityFlags |= QV_ENTITY_CHANGED;
}

void QVEntity::Rotate(D3DXVECTOR3 degrees) {
    transform.Turn(degrees, true);
    entityFlags |= QV_ENTITY_CHANGED;
}

void QVEntity::Scale(D3DXVECTOR3 s) {
    transform.ScaleBy(s);
    entityFlags |= QV_ENTITY_CHANGED;
}

void QVEntity::SetPosition(D3DXVECTOR3 p) {
    transform.position = p;
    entityFlags |= QV_ENTITY_CHANGED;
}

void QVEntity::SetRotation(D3DXVECTOR3 degrees) {
    transform.SetRotation(degrees);
    entityFlags |= QV_ENTITY_CHANGED;
}

void QVEntity::SetScale(D3DXVECTOR3 s) {
    transform.scale = s;
    entityFlags |= QV_ENTITY_CHANGED;
}

// The segment is marked before the caller writes, so callers need only change the returned record.
// On null they do nothing, as the error is already logged under the operation's name.
QVTransformation* QVEntity::ChangeSegment(long index, const char* operation) {
    if (index < 0 || index >= SegmentRecords()) {
        QV.LogMessage(QV_LOG_ERROR, "%s: entity \"%s\" has no segment %ld", operation, name.c_str(),
                      index);
        return nullptr;
    }
    segmentFlags[index] |= QV_SEGMENT_CHANGED;
    return &segmentTransforms[index];
}

void QVEntity::MoveSegment(long index, D3DXVECTOR3 d) {
    if (QVTransformation* t = ChangeSegment(index, "MoveSegment")) {
        t->position += d;
    }
}

void QVEntity::SetSegmentPosition(long index, D3DXVECTOR3 p) {
    if (QVTransformation* t = ChangeSegment(index, "SetSegmentPosition")) {
        t->position = p;
    }
}

void QVEntity::RotateSegment(long index, D3DXVECTOR3 degrees) {
    if (QVTransformation* t = ChangeSegment(index, "RotateSegment")) {
        t->Turn(degrees, false);
        t->CountDown();
    }
}

void QVEntity::SetSegmentRotation(long index, D3DXVECTOR3 degrees) {
    if (QVTransformation* t = ChangeSegment(index, "SetSegmentRotation")) {
        t->SetRotation(degrees);
    }
}

void QVEntity::SetSegmentScale(long index, D3DXVECTOR3 s) {
    if (QVTransformation* t = ChangeSegment(index, "SetSegmentScale")) {
        t->scale = s;
    }
}

void QVEntity::ScaleSegment(long index, D3DXVECTOR3 s) {
    if (QVTransformation* t = ChangeSegment(index, "ScaleSegment")) {
        t->ScaleBy(s);
    }
}

void QVEntity::SetSelectionTest(bool on) {
    if (on) {
        entityFlags |= QV_ENTITY_SELECTABLE;
    } else {
        entityFlags &= ~QV_ENTITY_SELECTABLE;
    }
}

} // namespace Quorvane
