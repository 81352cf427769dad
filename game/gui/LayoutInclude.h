// Layouts that share pieces: a widget with the user string "QKVInclude"
// gets the root widgets of the layout named by the value as its first
// children, made while its own layout is being made (after its properties,
// before its own children). Widgets of skin templates raise no user-string
// event, so an include there does nothing.
#pragma once

// Hooks the include into the GUI's layout manager, once the GUI exists.
void InstallLayoutInclude();
void RemoveLayoutInclude();
