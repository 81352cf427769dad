// The nodes of the tree control: a generic node (parent, owned children,
// text, owning tree) and the tree's node with its prepared and expanded
// state, row image and the caller's item data. Every change of structure or
// look asks the owning tree to rebuild its rows at the next frame.
#pragma once

#include <MyGUI_Any.h>
#include <MyGUI_UString.h>

#include <vector>

namespace MyGUI {

class TreeControl;
class TreeNode;

template <typename Node, typename Owner> class GenericNode {
public:
    using VectorNodePtr = std::vector<Node*>;

    GenericNode(const GenericNode&) = delete;
    GenericNode& operator=(const GenericNode&) = delete;
    // Leaves its parent and destroys its children, last first.
    virtual ~GenericNode();

    // Moves the child (with its subtree) here as the last child.
    void add(Node* child);
    // Takes the child out; destroys it when `destroy` is set.
    void remove(Node* child, bool destroy);
    void removeAll();
    void setOwner(Owner* tree);
    void invalidate();
    bool hasChildren() const { return !children.empty(); }

    Node* parent = nullptr;
    VectorNodePtr children;
    UString text;
    Owner* owner = nullptr;

protected:
    explicit GenericNode(const UString& caption) : text(caption) {}

private:
    void Detach(Node* child);
    Node* Self() { return static_cast<Node*>(this); }
};

class TreeNode : public GenericNode<TreeNode, TreeControl> {
public:
    // The root of `tree`: expanded, not in any parent.
    explicit TreeNode(TreeControl* tree);
    TreeNode(const UString& caption, TreeNode* parentNode);
    TreeNode(const UString& caption, const UString& imageName, TreeNode* parentNode);
    // Tells the tree, which drops the node from its selection and rows.
    ~TreeNode() override;

    void setExpanded(bool value);
    void setImage(const UString& value);
    bool isDescendantOf(const TreeNode* node) const;
    // Raises the tree's prepare event once, unless the caller set `prepared`.
    void prepare();
    // Nodes below this one in the visible order.
    size_t countVisible();

    bool prepared = false;
    bool expanded = false;
    UString image = "Folder";
    Any data;
};

extern template class GenericNode<TreeNode, TreeControl>;

} // namespace MyGUI
