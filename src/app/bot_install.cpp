// Start-up: the bots' planner and behaviour library.
#include "bot/behave/bot_behave.h"
#include "bot/bot_logic.h"
#include "bot/lifecycle.h"
#include "bot/script/bot_behaviour.h"
#include "bot/script/bot_script_logic.h"

void bot_install() {
    // The state selection and the actions: the planner over rom/bot/bot_data.bin and its
    // action scripts, and the behaviour library behind the script functions.
    install_bot_logic(&bot_script_logic());
    install_bot_behaviour(&bot_behaviour_real());
}
