// Entry points of the IC-card module that the start-up calls.
#pragma once

void card_install();  // the card task's services, the card's imports and the closing time's override
void card_task_open();
