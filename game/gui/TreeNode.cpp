/*
 * Keeps the tree's structure and asks the owning control for a rebuild when it changes. A parent
 * owns its children: deleting a node first makes the control forget it, then unlinks it from its
 * parent, then deletes its subtree. Adding a node copies the owner pointer into its whole subtree;
 * a node without an owner schedules nothing. Counting visible rows also fills nodes on demand
 * through the prepare event.
 */
#include "game/gui/TreeNode.h"

#include "game/gui/TreeControl.h"

#include <algorithm>

namespace MyGUI {

template <typename Node, typename Owner> GenericNode<Node, Owner>::~GenericNode() {
    if (parent) {
        parent->Detach(Self());
    }
    removeAll();
}

template <typename Node, typename Owner> void GenericNode<Node, Owner>::Detach(Node* child) {
    const auto found = std::find(children.begin(), children.end(), child);
    if (found != children.end()) {
        children.erase(found);
        child->parent = nullptr;
    }
}

template <typename Node, typename Owner> void GenericNode<Node, Owner>::add(Node* child) {
    // Leaving the old parent first keeps the node in a single child list, so two parents never
    // both delete it.
    if (child->parent) {
        child->parent->Detach(child);
    }
    child->parent = Self();
    child->setOwner(owner);
    children.push_back(child);
    invalidate();
}

template <typename Node, typename Owner>
void GenericNode<Node, Owner>::remove(Node* child, bool destroy) {
    if (std::find(children.begin(), children.end(), child) == children.end()) {
        return;
    }
    Detach(child);
    if (destroy) {
        delete child;
    }
    invalidate();
}

template <typename Node, typename Owner> void GenericNode<Node, Owner>::removeAll() {
    while (!children.empty()) {
        Node* child = children.back();
        children.pop_back();
        // Unlinked before the delete, so the child's destructor finds no parent and does not
        // search this list again.
        child->parent = nullptr;
        delete child;
    }
    invalidate();
}

template <typename Node, typename Owner> void GenericNode<Node, Owner>::setOwner(Owner* tree) {
    owner = tree;
    for (Node* child : children) {
        child->setOwner(tree);
    }
}

template <typename Node, typename Owner> void GenericNode<Node, Owner>::invalidate() {
    if (owner) {
        owner->invalidate();
    }
}

template class GenericNode<TreeNode, TreeControl>;

TreeNode::TreeNode(TreeControl* tree) : GenericNode("[ROOT]"), expanded(true) {
    owner = tree;
}

TreeNode::TreeNode(const UString& caption, TreeNode* parentNode) : GenericNode(caption) {
    if (parentNode) {
        parentNode->add(this);
    }
}

TreeNode::TreeNode(const UString& caption, const UString& imageName, TreeNode* parentNode)
    : GenericNode(caption), image(imageName) {
    if (parentNode) {
        parentNode->add(this);
    }
}

TreeNode::~TreeNode() {
    if (owner) {
        owner->_forgetNode(this);
    }
}

void TreeNode::setExpanded(bool value) {
    if (expanded != value) {
        expanded = value;
        invalidate();
    }
}

void TreeNode::setImage(const UString& value) {
    image = value;
    invalidate();
}

bool TreeNode::isDescendantOf(const TreeNode* node) const {
    for (const TreeNode* up = parent; up; up = up->parent) {
        if (up == node) {
            return true;
        }
    }
    return false;
}

void TreeNode::prepare() {
    // Without an owner the flag stays unset, so the event can still be raised once the node has
    // joined a tree.
    if (!prepared && owner) {
        owner->eventNodePrepare(owner, this);
        prepared = true;
    }
}

// Leaves out the node itself and ignores its own expanded flag. A collapsed child plus an expanded
// one with two collapsed children give 1 + (1 + 2) = 4.
size_t TreeNode::countVisible() {
    prepare();
    size_t count = 0;
    // Indexing with a fresh size test copes with a prepare handler that appends children, which
    // could invalidate iterators.
    for (size_t i = 0; i < children.size(); ++i) {
        TreeNode* child = children[i];
        child->prepare();
        count += child->expanded ? 1 + child->countVisible() : 1;
    }
    return count;
}

} // namespace MyGUI
