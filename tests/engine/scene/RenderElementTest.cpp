/*
 * Checks the movement code that QVRenderElement offers its subclasses, through a Marker that
 * forwards to it and draws nothing.
 */
#include "tests/engine/scene/SceneFixture.h"

namespace scenetest {
namespace {

// An element that moves through the base class's own bodies.
class Marker : public QVRenderElement {
public:
    // The qualified call picks the base body; a plain Move(d) would call this override again
    // without end.
    void Move(D3DXVECTOR3 d) override { QVRenderElement::Move(d); }
    void Render() override {}
    void Rotate(D3DXVECTOR3 degrees) override { QVRenderElement::Rotate(degrees); }
    void Scale(D3DXVECTOR3 s) override { QVRenderElement::Scale(s); }
    void SetPosition(D3DXVECTOR3 p) override { QVRenderElement::SetPosition(p); }
    void SetRotation(D3DXVECTOR3 degrees) override { QVRenderElement::SetRotation(degrees); }
    void SetScale(D3DXVECTOR3 s) override { QVRenderElement::SetScale(s); }
    void Transform() override {}
};

TEST(RenderElementTest, BaseMovementMarksTheElementAndCountsRotations) {
    Marker element;
    element.transform.rotationMatrix = scene::Identity();
    element.Move(D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(element.GetFlags(), kElementChanged);
    // Cleared so that the next flag check proves Scale sets it too.
    element.SetFlags(kElementChanged, QV_FLAGS_CLEAR);
    element.Scale(D3DXVECTOR3(2, 3, 4));
    element.Scale(D3DXVECTOR3(2, 1, 1));
    // Scales multiply per axis: 2 * 2, 3 * 1, 4 * 1.
    EXPECT_EQ(element.transform.scale, D3DXVECTOR3(4, 3, 4));
    EXPECT_EQ(element.GetFlags(), kElementChanged);
    element.Rotate(D3DXVECTOR3(0, 370, 0));
    // Angles wrap at a full turn, so 370 becomes 10.
    EXPECT_FLOAT_EQ(element.transform.rotation.y, 10.0f);
    // The first rotation starts the countdown at the full interval, and the next lowers it by one.
    EXPECT_EQ(element.transform.renormalizeCountdown, kRenormalizeInterval);
    element.Rotate(D3DXVECTOR3(0, 10, 0));
    EXPECT_EQ(element.transform.renormalizeCountdown, kRenormalizeInterval - 1);
    element.SetRotation(D3DXVECTOR3(0, 90, 0));
    // SetRotation replaces the 20 degrees gathered so far; adding to them would give about -0.94
    // here.
    EXPECT_NEAR(element.transform.rotationMatrix._13, -1.0f, 1e-6f);
}

} // namespace
} // namespace scenetest
