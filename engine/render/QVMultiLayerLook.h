// The description of one multi-layer render method (the second family): the
// stages it selects, the stage whose bump matrix it sets, its device set-up
// and how it colours the corners of a face and fills the extra layer.
#pragma once

#include "platform/d3d9/D3D9.h"

#include <cstdint>

namespace Quorvane {

// Arguments not given to a stage.
inline constexpr DWORD kNoStageArg = 0xFFFFFFFF;
// Short names of the stage arguments the looks' tables use.
inline constexpr DWORD TEX = D3DTA_TEXTURE;
inline constexpr DWORD DIFF = D3DTA_DIFFUSE;

// One stage of a set-up: op 0 leaves the stage alone; a stage with a colour
// operation other than DISABLE gets ALPHAOP DISABLE unless it names one.
struct QVStageOp {
    DWORD op = 0;
    DWORD arg1 = kNoStageArg;
    DWORD arg2 = kNoStageArg;
    DWORD alphaOp = 0;
    DWORD alphaArg1 = kNoStageArg;
    DWORD alphaArg2 = kNoStageArg;
};

// How the corners of the face are coloured.
enum class QVLayerColour : uint8_t {
    Lit,          // lit per vertex, alpha left alone
    LitOpaque,    // lit per vertex, opaque
    LitFace,      // lit plus the face's own corner light, opaque
    LitFaceAlpha, // as LitFace, then the material's alpha
    Prelit,       // the face's corner colours, opaque
    White,        // white and opaque
    WhiteAlpha,   // white with the material's alpha
};

struct QVMultiLayerLook {
    int32_t id;
    // Stages 0 .. selected - 1 map their environment when the material changes.
    int32_t selected;
    // The stage that takes the material's bump matrix on every call, or -1.
    int32_t bumpStage;
    D3DSHADEMODE shade;
    QVStageOp stages[4];
    // The closing states of the set-up.
    void (*tail)();
    QVLayerColour colour;
    // The stage whose coordinate block takes environment coordinates, or -1.
    int32_t extraLayer;
    // A selection makes the set-up run again on the next call.
    bool setUpAfterSelect = false;
};

// The whole member: device part while drawNow, vertex part while lightNow.
void RunMultiLayerLook(const QVMultiLayerLook& look);
// The parts on their own, for the members that vary them.
void SelectLayerStages(int32_t selected);
void SetUpStages(const QVStageOp* stages, int32_t count);
void ColourLayerCorners(QVLayerColour colour);
void EnvironmentLayer(int32_t stage);
// Brings the default style back when the render-style method set the device.
void LeaveRenderStyle();
// True when the set-up of that state id is to run (after LeaveRenderStyle).
bool NeedsSetUp(int32_t id);

// Tails shared by the members.
void LitTail();
void PrelitTail();

} // namespace Quorvane
