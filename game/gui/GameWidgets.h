// The widget types the game adds to the GUI, made known to its widget
// factory before any skin or layout names them.
#pragma once

#include <MyGUI_Widget.h>

void RegisterGameWidgets();
void UnregisterGameWidgets();

// Whether a widget among these or below them was made on a skin that lacks a
// part it needs (such a widget stays inert; its layout is refused).
bool HoldsBrokenWidget(const MyGUI::VectorWidgetPtr& widgets);
