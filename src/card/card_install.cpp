// Start-up: the card task's services behind the card's own calls, and the closing time's
// override that the operator's launch settings give.
#include "card/card_services.h"
#include "card/closing.h"
#include "card/lifecycle.h"
#include "core/app_main.h"

void card_install() {
    install_card_services(&card_services_real());  // the card task and the player data
    closing_set_override_source(app_closing_override_remaining);
}
