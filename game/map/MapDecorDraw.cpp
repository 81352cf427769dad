// The per-frame pass over the decorations: ground objects of the visible
// coarse cells with their distance rules, then the pending sprites that
// settle, expire or end; and the casfx.csv rows of the settled casualties.
#include "engine/core/QVEngine.h"
#include "engine/scene/QVCamera.h"
#include "engine/scene/QVEntity.h"
#include "game/app/shared/MapSettings.h"
#include "game/app/shared/Options.h"
#include "game/app/shared/UiUtilities.h"
#include "game/foundation/fixed/FixedConvert.h"
#include "game/foundation/fixed/FixedPose.h"
#include "game/map/BattleMap.h"
#include "game/map/Forts.h"
#include "game/map/GfxSprite.h"
#include "game/map/MapDecor.h"
#include "game/map/SpriteViewFrame.h"

#include <algorithm>

namespace {

// Compared with squared distances, so it stands for 10 map units. See-through objects at or inside
// it are not drawn, and their fade starts from it.
constexpr double kTreeNearSq = 100.0;
constexpr int32_t kSolidAlpha = 254;

DecorOutput EngineOutput;
// InstallDecorOutput puts EngineOutput back in place of null, so this pointer always has a target.
DecorOutput* Output = &EngineOutput;

// What one frame's ground pass needs to know.
struct FrameView {
    FixedVec2 camera;
    double treeFar = 0.0;
    double fade = 0.0;
    double drawLimit = 0.0;
    bool wrap = false;
    // Points at an entity local to DrawGroundObjects, so it is valid only during that call.
    Quorvane::QVEntity* wrapper = nullptr;
};

// Frames are stored variant by variant, each with one image per direction: with 8 directions,
// variant 2 starts at frame 16 and the view direction is added to that.
int32_t ViewFrame(const MapSprite& ms, FixedVec2 p, int32_t variant) {
    const GfxSprite* sprite = ms.sprite;
    return variant * sprite->directions + SpriteViewFrame(FixedPose{p, ms.facing}, sprite, false);
}

SpritePlacement Placement(const MapSprite& ms, FixedVec2 p, int32_t alpha, bool force) {
    SpritePlacement at;
    at.x = p.x;
    at.z = p.y;
    at.standOnBase = true;
    at.force = force;
    at.scale = 0.0f;
    at.alpha = alpha;
    at.heightOffset = 0.0f;
    at.height = ms.height;
    at.rebuildQuad = true;
    return at;
}

// The campaign map skips the quad test, so there every point counts as in view.
bool InView(FixedVec2 p) {
    return IsCampaignMap != 0 || PointInQuad(p, TheMap.viewQuad);
}

// Whether a fort object is shown; its crash sounds the first time it is.
bool FortShows(MapSprite& ms) {
    if (ms.fortId == 0) {
        return true;
    }
    const MapBrush* fort = TheMap.Brush(ms.fortId);
    // An id without a brush, or with one that is no fort, hides the object just as too little
    // damage does.
    if (!fort || !fort->IsFort() || FortDamage(*fort) < ms.damageThreshold) {
        return false;
    }
    if (ms.fortSound) {
        ActiveDecorOutput().PlaySound(ms.fortSound, ms);
        // Clearing the entry is what limits the sound to one playing. DrawGroundObject tests the
        // view first, so the sound waits until the object is on screen.
        ms.fortSound = nullptr;
    }
    return true;
}

void Animate(MapSprite& ms, int32_t ticks) {
    const GfxSprite& sprite = *ms.sprite;
    // A settled sprite holds its last variant. The others step through theirs in a loop, at most
    // one variant per call however many ticks have passed.
    if (ms.flags & kDecorSettled) {
        ms.variant = static_cast<uint8_t>(std::max(sprite.variants - 1, 0));
    } else if (sprite.value > 0 && sprite.variants >= 2) {
        // The sum is 64-bit so that a large phase plus the ticks cannot overflow. With a value of
        // 10, a phase of 8 and 2 ticks stays at 10, while 3 ticks move on to the next variant.
        const int64_t t = int64_t{ms.phase} + ticks;
        if (t > sprite.value) {
            ++ms.variant;
            // The random restart keeps objects with the same sprite from changing in step.
            ms.phase = QV.math.GetRand() % 6;
        } else {
            ms.phase = static_cast<int32_t>(t);
        }
    } else {
        ms.variant = 0;
    }
    if (ms.variant >= sprite.variants) {
        ms.variant = 0;
    }
}

int32_t GroundFrame(const MapSprite& ms, FixedVec2 p) {
    const GfxSprite& sprite = *ms.sprite;
    if (sprite.directions <= 1 && sprite.variants <= 1) {
        return 0;
    }
    return ViewFrame(ms, p, ms.variant);
}

// Mode 1 hides the low detail objects, mode 2 the low and the high ones. Mode 3 never gets here,
// because DrawGroundObjects stops before its first cell.
bool HiddenByMode(uint8_t flags) {
    if (TreeDisplayMode == 1) {
        return (flags & kDecorDetailLow) != 0;
    }
    if (TreeDisplayMode == 2) {
        return (flags & (kDecorDetailLow | kDecorDetailHigh)) != 0;
    }
    return false;
}

// The alpha a battle-map object is drawn with, or -1 when it is not drawn.
int32_t BattleAlpha(const MapSprite& ms, double d, const FrameView& view) {
    const bool seeThrough = (ms.flags & kDecorSeeThrough) != 0;
    if ((seeThrough && d <= kTreeNearSq) || d > view.drawLimit || HiddenByMode(ms.flags)) {
        return -1;
    }
    // Alpha grows with the squared distance. If treeFar is 610, fade is 255 / 510 = 0.5, so an
    // object at 300 gets (300 - 100) * 0.5 = 100. See-through objects from treeFar onwards fall
    // through to the thinning test and the solid alpha.
    if (seeThrough && d < view.treeFar) {
        return std::clamp(static_cast<int32_t>((d - kTreeNearSq) * view.fade), 0, 255);
    }
    if ((ms.flags & kDecorThinned) && d > DecorThinningDistanceSq) {
        return -1;
    }
    return kSolidAlpha;
}

FixedVec2 WrappedPoint(const MapSprite& ms, const FrameView& view) {
    FixedVec2 p = FixedVec2::FromFloats(ms.x, ms.z);
    // The point goes through the shared entity and is read back after the coordinate fix; the
    // sprite's own coordinates do not change. Settled sprites are left where they lie.
    if (view.wrap && view.wrapper && !(ms.flags & kDecorSettled)) {
        view.wrapper->SetPosition(D3DXVECTOR3(ms.x, ms.height, ms.z));
        QV.gameEngine.EntityCoordinateFix(view.wrapper);
        p = FixedVec2::FromVector3(view.wrapper->transform.position);
    }
    return p;
}

void DrawGroundObject(MapSprite& ms, int32_t ticks, const FrameView& view) {
    if (!ms.sprite) {
        return;
    }
    const FixedVec2 p = WrappedPoint(ms, view);
    // The view test has to come first, because FortShows may start a sound. Objects rejected here
    // are not animated either, so they resume from the same variant and phase.
    if (!InView(p) || !FortShows(ms)) {
        return;
    }
    const double d = FixedPos::ToDouble(SquaredMapDistance(p, view.camera));
    Animate(ms, ticks);
    const int32_t frame = GroundFrame(ms, p);
    // On the campaign map the distance, thinning and display mode rules of BattleAlpha do not
    // apply, and the draw is forced.
    if (IsCampaignMap != 0) {
        ActiveDecorOutput().Draw(ms.sprite, ms.extraSprites, frame,
                                 Placement(ms, p, kSolidAlpha, true));
        return;
    }
    const int32_t alpha = BattleAlpha(ms, d, view);
    if (alpha >= 0) {
        ActiveDecorOutput().Draw(ms.sprite, ms.extraSprites, frame, Placement(ms, p, alpha, false));
    }
}

FrameView StartFrame() {
    FrameView view;
    if (const Quorvane::QVCamera* camera = TheMap.camera) {
        view.camera = FixedVec2::FromFloats(camera->position.x, camera->position.z);
    }
    view.treeFar = FixedPos::ToDouble(OptionLimits.treeTransparencySq);
    // The test avoids a division by zero or a negative slope. With such a limit BattleAlpha never
    // uses the fade, since distances up to 100 are already rejected.
    view.fade = view.treeFar > kTreeNearSq ? 255.0 / (view.treeFar - kTreeNearSq) : 0.0;
    view.drawLimit = FixedPos::ToDouble(OptionLimits.treeClipSq);
    view.wrap = OptionValue("wraptrees") != 0;
    return view;
}

// Moves a settling sprite into the ground objects; false when its square is
// taken (the caller frees it).
bool Settle(MapDecor& decor, MapSprite* ms) {
    const std::string key = CasualtyCellKey(ms->x, ms->z);
    // The key test comes first, so a taken square never reaches the coarse cell. A refusal by the
    // cell also gives false, and then nothing is recorded under the key.
    if (decor.settled.contains(key) ||
        !AddToCoarseCell(TheMap, FixedVec2::FromFloats(ms->x, ms->z), ms)) {
        return false;
    }
    decor.settled[key] = ms;
    return true;
}

// Stay keeps the sprite pending, Leave tries to make it a ground object, and Delete frees it.
enum class SpriteStep { Stay, Leave, Delete };

// Moves the timer on and names the sprite's fate. Unlike in Animate, the phase restarts at 0 and
// variant may run past the last image, as DrawPending clamps it.
SpriteStep Advance(MapSprite& ms, int32_t ticks) {
    const GfxSprite& sprite = *ms.sprite;
    const int64_t t = int64_t{ms.phase} + ticks;
    if (t <= sprite.value) {
        ms.phase = static_cast<int32_t>(t);
        return SpriteStep::Stay;
    }
    ++ms.variant;
    ms.phase = 0;
    // With 4 variants, a settling sprite leaves on reaching variant 3, its last image, which
    // Animate then holds. A one-shot sprite still shows variant 3 and is deleted on reaching 4.
    if ((ms.flags & kDecorSettled) && ms.variant >= sprite.variants - 1) {
        return SpriteStep::Leave;
    }
    if ((ms.flags & kDecorOneShot) && ms.variant >= sprite.variants) {
        return SpriteStep::Delete;
    }
    // Here variant serves as a counter: the last image stays on screen until the count reaches
    // 255.
    if ((ms.flags & kDecorExpiring) && ms.variant == 255) {
        return SpriteStep::Delete;
    }
    return SpriteStep::Stay;
}

void DrawPending(const MapSprite& ms, FixedVec2 p) {
    const int32_t last = std::max(ms.sprite->variants - 1, 0);
    const int32_t frame = ViewFrame(ms, p, std::min<int32_t>(ms.variant, last));
    ActiveDecorOutput().Draw(ms.sprite, ms.extraSprites, frame, Placement(ms, p, 255, false));
}

} // namespace

void DecorOutput::Draw(GfxSprite* sprite, GfxSprite* const extras[2], int32_t frame,
                       const SpritePlacement& at) {
    GfxSprite::DrawAtFrame(sprite, extras, frame, at);
}

void DecorOutput::PlaySound(SfxEntry* entry, MapSprite& ms) {
    // The sprite's handle is released first because the new sound is started on that same handle.
    ReleaseSfxInstance(ms.sound);
    PlaySfxOnHandle(entry, ms.sound, &ms.x);
}

DecorOutput& ActiveDecorOutput() {
    return *Output;
}

// Returns null if the engine output was active, so a caller can restore the earlier state by
// passing the result back in.
DecorOutput* InstallDecorOutput(DecorOutput* output) {
    DecorOutput* old = Output == &EngineOutput ? nullptr : Output;
    Output = output ? output : &EngineOutput;
    return old;
}

// Ground objects go first, so a sprite that settles in this call is drawn as one from the next
// call on.
void MapDecor::Draw(int32_t ticks) {
    DrawGroundObjects(ticks);
    AnimatePending(ticks);
}

void MapDecor::DrawGroundObjects(int32_t ticks) {
    FrameView view = StartFrame();
    Quorvane::QVEntity wrapper;
    view.wrapper = &wrapper;
    for (CoarseCell& cell : TheMap.coarseCells) {
        if (TreeDisplayMode == 3) {
            break;
        }
        if (!cell.visible) {
            continue;
        }
        for (void* item : cell.items) {
            DrawGroundObject(*static_cast<MapSprite*>(item), ticks, view);
        }
    }
}

void MapDecor::AnimatePending(int32_t ticks) {
    for (size_t i = 0; i < pending.size();) {
        MapSprite& ms = *pending[i];
        // Timers run for sprites out of view too; only the drawing depends on the view.
        const SpriteStep step = Advance(ms, ticks);
        if (step == SpriteStep::Stay) {
            const FixedVec2 p = FixedVec2::FromFloats(ms.x, ms.z);
            if (InView(p)) {
                DrawPending(ms, p);
            }
            ++i;
            continue;
        }
        // Ownership is taken before the erase, which would otherwise free the sprite. The next
        // sprite moves into slot i, so i is not advanced on this path.
        std::unique_ptr<MapSprite> leaving = std::move(pending[i]);
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
        if (step == SpriteStep::Leave && Settle(*this, leaving.get())) {
            // Settled sprites are held by raw pointer in the cell and the map, so ownership must
            // be given up here. If Settle fails, the sprite is freed at the end of this pass.
            leaving.release();
        }
    }
}

void WriteCasFxRows(FILE* file, const MapDecor& decor) {
    // Each field is followed by a comma, the last extra included, and an absent extra leaves an
    // empty field, so the columns stay aligned.
    for (const auto& [key, ms] : decor.settled) {
        // A sprite loaded from a save whose image is gone keeps its place
        // with an empty name.
        std::fprintf(file, "%s,%f,%f,%f,%f,%f,", ms->sprite ? ms->sprite->key.c_str() : "", ms->x,
                     ms->z, FixedPos::ToDouble(ms->facing.x), FixedPos::ToDouble(ms->facing.y),
                     ms->height);
        for (const GfxSprite* extra : ms->extraSprites) {
            std::fprintf(file, "%s,", extra ? extra->key.c_str() : "");
        }
        std::fprintf(file, "\n");
    }
}
