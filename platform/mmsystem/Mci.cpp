/*
 * Answers media control commands on a machine with no device: an open is logged and refused by
 * name, and the rest fail with an invalid device id.
 */
#include "platform/mmsystem/Mci.h"

#include "platform/win32/Log.h"

#include <string>

MCIERROR mciSendCommandA(MCIDEVICEID, UINT message, DWORD_PTR, DWORD_PTR parameters) {
    if (message != MCI_OPEN)
        return MCIERR_INVALID_DEVICE_ID;
    const auto* open = reinterpret_cast<const MCI_OPEN_PARMSA*>(parameters);
    const std::string type = open && open->lpstrDeviceType ? open->lpstrDeviceType : "";
    plat::Log("MCI: no device of type \"" + type + "\" on this machine");
    return MCIERR_INVALID_DEVICE_NAME;
}
