// The controller's two information pages, drawn while debug flag 17 is set: the
// authentication block and the title-server session block. Texts that come from the
// services have their control characters replaced, so they cannot carry the text
// printer's escape sequences or line controls onto the screen.
#pragma once
#include <string>

void nuct_info_texts(std::string* auth, std::string* upload);
void nuct_info_draw();
