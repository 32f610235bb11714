// Shared between the controller's files.
#pragma once
#include "netservice/nuct.h"

void nuct_fill_callbacks(NetUploadConfig* c);
void nuct_memo_clear();
