// All of the Win32-shaped stand-ins in one include.
#pragma once

#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Files.h"
#include "platform/win32/Folders.h"
#include "platform/win32/Log.h"
#include "platform/win32/MessageBox.h"
#include "platform/win32/Module.h"
#include "platform/win32/Path.h"
#include "platform/win32/Random.h"
#include "platform/win32/WinTypes.h"
