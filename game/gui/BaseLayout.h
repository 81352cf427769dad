// A window made from a layout file that finds its own widgets by name. Each
// opening gets a name prefix of its own, so one file can be open twice; a
// widget that is missing or of another class is the GUI library's failed
// assertion (a MyGUI::Exception).
#pragma once

#include <MyGUI_Widget.h>

#include <string>

namespace wraps {

class BaseLayout {
public:
    BaseLayout(const BaseLayout&) = delete;
    BaseLayout& operator=(const BaseLayout&) = delete;
    virtual ~BaseLayout();

    MyGUI::Widget* getMainWidget() const { return mMainWidget; }
    // Whether the widget is one of the roots this layout loaded.
    bool isRoot(const MyGUI::Widget* widget) const;

protected:
    BaseLayout() = default;
    // Loads the layout file at top level or under `parent`; its first root
    // widget becomes the main widget.
    void initialise(const std::string& layout, MyGUI::Widget* parent = nullptr);
    void shutdown();

    // The layout's widget of that name, which must be a T.
    template <typename T> void assignWidget(T*& widget, const std::string& name) {
        widget = FindOwnWidget(name)->template castType<T>();
    }

    MyGUI::Widget* mMainWidget = nullptr;

private:
    MyGUI::Widget* FindOwnWidget(const std::string& name) const;

    std::string mPrefix;
    std::string mLayoutName;
    MyGUI::VectorWidgetPtr mListWindowRoot;
};

} // namespace wraps
