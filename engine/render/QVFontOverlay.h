// What printing needs of the scene's sprite objects and entities: the two
// faces of a page sprite, a page entity shown as a screen overlay, and the
// deletion of both through the registry.
#pragma once

namespace Quorvane {

class QVObject;
class QVEntity;
struct QV_FACE;

// The sprite's two faces (those of its first segment); null when it has none.
QV_FACE* PageSpriteFaces(QVObject* sprite);
void ShowPageOverlay(QVEntity* entity, long left, long top, long right, long bottom, float depth);
// Deletes the entity, then the sprite; null pointers are skipped.
void DeletePageOverlay(QVEntity* entity, QVObject* sprite);

} // namespace Quorvane
