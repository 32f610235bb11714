// The battle-control forms and the set-up block: the host fills the rule and option
// forms from its records (with its bonus draws); every cabinet applies the received
// rule, master, situation, server status, result and entry-answer forms.
#pragma once
#include <cstdint>

class AbstractNetForm;

bool fill_game_rule_form(AbstractNetForm* form);
bool fill_game_option_form(AbstractNetForm* form);
bool apply_battle_form(const AbstractNetForm& form);

