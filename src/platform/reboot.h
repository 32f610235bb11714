// Restarting the cabinet (the closing notice asks for it after the maintenance time): a
// service the start-up installs. Restarting is allowed only while the setting enables it
// (plat_reboot_allow, or QVD_ALLOW_REBOOT=1 in the environment); otherwise, or without a
// service, a request is logged and does nothing.
#pragma once

void plat_reboot_install(void (*restart)());
void plat_reboot_allow(bool allowed);
bool plat_reboot_allowed();
// True when the request was handed to the installed service.
bool plat_reboot_request(const char* reason);
