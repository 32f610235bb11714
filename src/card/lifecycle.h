// Entry points of the IC-card module that the start-up calls. The card reader and
// its task are not built yet: they do nothing until that part of the module lands.
#pragma once

void card_task_open();
