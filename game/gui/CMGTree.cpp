/*
 * Turns the flat rows of a list token into nested tree nodes and keeps the picked entry in
 * variables named after "OnTree". Bind reads those names, chooses a starting row and fills the
 * tree; a change of a watched variable clears it and fills it again with the first row picked.
 * FillTree only appends, so the root has to be empty before it runs. Each node carries its row's
 * value as a MyGUI::UString, which later lookups compare and enumeration hands back.
 */
#include "game/gui/CMGTree.h"

#include "game/app/shared/GameApp.h"
#include "game/app/shared/GuiServices.h"
#include "game/app/shared/LanguageTags.h"
#include "game/app/shared/VariableStore.h"
#include "game/gui/SLayout.h"
#include "game/gui/TreeControl.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace {

constexpr const char* kImages[] = {"Inf", "Cav", "Art"};

// A row text split into its image ('1'-'3'), army mark ('4'), depth (its
// "-") and caption.
struct RowText {
    char mark = 0;
    size_t depth = 0;
    std::string caption;
};

// "2--Guard" gives mark '2', depth 2 and caption "Guard"; only the leading run of "-" counts, so
// later hyphens stay in the caption.
RowText ReadRow(const std::string& text) {
    RowText row;
    size_t at = 0;
    if (!text.empty() && text[0] >= '1' && text[0] <= '4') {
        row.mark = text[0];
        at = 1;
    }
    while (at < text.size() && text[at] == '-') {
        ++row.depth;
        ++at;
    }
    row.caption = text.substr(at);
    return row;
}

// Ignores case; texts of different length never match. The casts matter because std::tolower is
// undefined for negative char values.
bool SameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// Lists each parent before its children and leaves out `node` itself, so a walk from the root does
// not report the root as an entry.
void PreOrder(MyGUI::TreeNode* node, std::vector<MyGUI::TreeNode*>& out) {
    for (MyGUI::TreeNode* child : node->children) {
        out.push_back(child);
        PreOrder(child, out);
    }
}

} // namespace

std::string TreeNodeValue(const MyGUI::TreeNode* node) {
    const MyGUI::UString* value = node ? node->data.castType<MyGUI::UString>(false) : nullptr;
    return value ? value->asUTF8() : std::string();
}

CMGTree::CMGTree(MyGUI::Widget* widget, SLayout* layout)
    : CMGObj(widget, layout), tree(widget->castType<MyGUI::TreeControl>()) {}

std::string CMGTree::Token() const {
    return "&" + GetWidgetUserString(widget, "QKVTree");
}

// The rows of the tree's list token for the subject unit, with the watched names.
void CMGTree::Rows(int32_t unitId, std::vector<std::string>& texts,
                   std::vector<std::string>& values) {
    App.variables->BuildList(Token(), {dependencies.begin(), dependencies.end()}, texts, values,
                             unitId);
}

void CMGTree::Bind() {
    CMGObj::Bind();
    tree->eventNodeSelected += MyGUI::newDelegate(layout, &SLayout::OnTreeSelect);
    tree->eventNodePrepare += MyGUI::newDelegate(layout, &SLayout::OnTreePrepare);
    bound = GetWidgetUserString(widget, "OnTree");
    id = bound + "ID";
    rank = bound + "RANK";
    if (!App.variables) {
        return;
    }
    const std::string init = GetWidgetUserString(widget, "QKVInit");
    std::vector<std::string> texts;
    std::vector<std::string> values;
    Rows(init.empty() ? layout->unitId : NumberOf(VariableText(init)), texts, values);
    // Copied into the ID variable before the lookup below, which reads its choice from there; an
    // initial selection thus overrides whatever was stored.
    if (const std::string initSel = GetWidgetUserString(widget, "QKVInitSel"); !initSel.empty()) {
        App.variables->SetText(id, VariableText(initSel));
    }
    // Without rows the texts are emptied and the numbers become -1; returning here also keeps
    // values[selection] below from indexing an empty list.
    if (texts.empty()) {
        App.variables->SetText(id, {});
        App.variables->SetText(bound, {});
        App.variables->SetNumber(NumberForm(id), -1);
        App.variables->SetNumber(NumberForm(rank), -1);
        return;
    }
    const std::string chosen = VariableText(id);
    const auto found = std::find_if(values.begin(), values.end(), [&](const std::string& value) {
        return SameText(value, chosen);
    });
    // A choice that no row carries falls back to the first row.
    const size_t selection =
        found == values.end() ? 0 : static_cast<size_t>(found - values.begin());
    const int32_t unit = NumberOf(values[selection]);
    // Stores the list's own spelling, since the match above ignored case while SelectByValue
    // compares exactly.
    App.variables->SetText(id, values[selection]);
    App.variables->SetText(bound, texts[selection]);
    App.variables->SetNumber(NumberForm(id), unit);
    if (GetWidgetUserString(widget, "QKVSetWndUnit") == "1") {
        const int32_t level = ActiveGuiServices().CommandLevelOf(unit);
        App.variables->SetNumber(NumberForm(rank), level);
        App.variables->SetText(rank, std::to_string(level));
    }
    FillTree(texts, values, selection);
}

// `chain` holds the path from the root to the last node added; for a row of relative depth n it is
// cut back to n links, and the row hangs under the last of them. Unmarked first rows of depth 3, 4
// and 3 give base 2 and relative depths 1, 2 and 1: a top node, its child, then a second top node.
// `values` must be at least as long as `texts`.
void CMGTree::FillTree(const std::vector<std::string>& texts,
                       const std::vector<std::string>& values, size_t selection) {
    std::vector<MyGUI::TreeNode*> chain{tree->getRoot()};
    size_t base = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        const RowText row = ReadRow(texts[i]);
        // The first row, or an army mark, sets which depth counts as top level, so a list that
        // starts deep still begins under the root.
        if ((i == 0 && row.depth > 0) || row.mark == '4') {
            base = row.depth > 0 ? row.depth - 1 : 0;
        }
        if (row.mark == '4') {
            chain.resize(1);
        }
        const size_t relative = row.depth > base ? row.depth - base : 0;
        if (relative < chain.size()) {
            chain.resize(std::max<size_t>(relative, 1));
        }
        // A row deeper than the chain reaches hangs under the deepest node.
        auto* node =
            new MyGUI::TreeNode(TranslateTagsToUString(MyGUI::UString(row.caption)), chain.back());
        if (row.mark >= '1' && row.mark <= '3') {
            node->setImage(kImages[row.mark - '1']);
        }
        node->prepared = true;
        node->data = MyGUI::UString(values[i]);
        chain.push_back(node);
        if (i == selection) {
            tree->setSelection(node);
        }
    }
    entryCount = static_cast<int32_t>(texts.size());
}

std::vector<MyGUI::TreeNode*> CMGTree::Entries() const {
    std::vector<MyGUI::TreeNode*> entries;
    PreOrder(tree->getRoot(), entries);
    return entries;
}

// The variables are written only on a hit, so the caller decides what a miss leaves behind.
std::string CMGTree::SelectByValue(MyGUI::TreeNode* start, const std::string& value) {
    std::vector<MyGUI::TreeNode*> below;
    PreOrder(start, below);
    for (MyGUI::TreeNode* node : below) {
        if (TreeNodeValue(node) == value) {
            App.variables->SetText(id, value);
            App.variables->SetText(bound, node->text.asUTF8());
            App.variables->SetNumber(NumberForm(id), NumberOf(value));
            tree->setSelection(node);
            return id;
        }
    }
    return {};
}

std::string CMGTree::SelectListItem(const std::string& name, const std::string& value) {
    if (name != Token() || !App.variables) {
        return {};
    }
    App.variables->SetText(id, {});
    App.variables->SetText(bound, {});
    const std::string changed = SelectByValue(tree->getRoot(), value);
    // No entry carries the value: the tree shows no pick either, so that a
    // click on the formerly picked row picks it again.
    if (changed.empty()) {
        tree->setSelection(nullptr);
    }
    return changed;
}

void CMGTree::Clear() {
    tree->getRoot()->removeAll();
    entryCount = 0;
}

int32_t CMGTree::RemoveListItem(const std::string& list, const std::string* key,
                                const std::string* text) {
    // Only the request to drop everything is taken; single rows are not removed here, and the
    // result is -1 either way.
    if (list == Token() && !key && !text) {
        Clear();
    }
    return -1;
}

void CMGTree::SetOfficerTree(const std::string& list, const std::string& officer,
                             std::string& name) {
    if (list != Token()) {
        return;
    }
    for (MyGUI::TreeNode* node : Entries()) {
        if (TreeNodeValue(node) == officer) {
            name = node->text.asUTF8();
            return;
        }
    }
}

// A negative index asks for the count. With three entries, index 0 yields the first key and
// returns 1, index 2 yields the last and returns 3, and index 3 returns -1 and leaves `key` alone.
int32_t CMGTree::QueryOfficerTree(const std::string& list, int32_t index, std::string& key) {
    if (list != Token()) {
        return -1;
    }
    if (index < 0) {
        return entryCount;
    }
    const std::vector<MyGUI::TreeNode*> entries = Entries();
    if (index >= entryCount || static_cast<size_t>(index) >= entries.size()) {
        return -1;
    }
    key = TreeNodeValue(entries[static_cast<size_t>(index)]);
    return index + 1;
}

std::string CMGTree::DependentNames(const std::string& name) {
    // Visibility is refreshed before the test below, so a watched change that also reveals the
    // tree rebuilds it in the same call.
    if (drawCondition && drawCondition->firstOperand == name) {
        visible = EvaluateWidgetCondition(drawCondition.get());
    }
    if (!visible || !Watches(name) || !App.variables) {
        return {};
    }
    Clear();
    std::vector<std::string> texts;
    std::vector<std::string> values;
    Rows(layout->unitId, texts, values);
    if (texts.empty()) {
        return {};
    }
    App.variables->SetText(bound, texts[0]);
    App.variables->SetText(id, values[0]);
    App.variables->SetNumber(NumberForm(id), NumberOf(values[0]));
    FillTree(texts, values, 0);
    return id;
}
