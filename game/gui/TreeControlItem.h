// One row of the tree control: a button showing a node's text, with an
// expand/collapse button and an optional image. Hovering or turning the
// wheel over the expand/collapse button acts as the row's own hover only.
#pragma once

#include <MyGUI_Button.h>
#include <MyGUI_ImageBox.h>

namespace MyGUI {

class TreeNode;

class TreeControlItem : public Button {
    MYGUI_RTTI_DERIVED(TreeControlItem)

public:
    // The node the row shows; none before the first fill or after the node went.
    TreeNode* getNode() const;
    Button* getButtonExpandCollapse() const { return mExpandCollapse; }
    ImageBox* getImage() const { return mImage; }

protected:
    void initialiseOverride() override;
    void shutdownOverride() override;

private:
    void OnButtonSetFocus(Widget* sender, Widget* old);
    void OnButtonLostFocus(Widget* sender, Widget* next);
    void OnButtonWheel(Widget* sender, int rel);

    Button* mExpandCollapse = nullptr;
    ImageBox* mImage = nullptr;
};

} // namespace MyGUI
