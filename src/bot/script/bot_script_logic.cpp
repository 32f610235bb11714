// The scripted bot logic: one planner per bot record and the action table's scripts.
#include "bot/script/bot_script_logic.h"

#include <memory>
#include <unordered_map>

#include "bot/bot_logic.h"
#include "bot/bot_work.h"
#include "bot/knowledge/bot_knowledge_sets.h"
#include "bot/lifecycle.h"
#include "bot/script/bot_data.h"
#include "bot/script/bot_planner.h"
#include "bot/script/bot_role.h"
#include "bot/script/bot_script.h"

namespace {

// Connects the bot engine's logic interface to the scripted planner, the knowledge sets and the
// action scripts. Entering a bot assigns its role and binds a planner stored under its work
// record; later selector calls look that planner up, update it and read back its state and
// installed action list. Action ids from such a list go through the data file's action table to a
// script. Clearing a bot drops its planner, after which lookups return null until it enters again.
class ScriptLogic : public BotLogic {
public:
    void selector_enter(BotWork* w) override {
        if (!w) return;
        // A bot (re)deployed takes its role here: the respawn selection that the original
        // chose it in is not built.
        bot_assign_role(w);
        // Creates the planner on the first entry and reuses it on a later one. Map elements keep
        // their address when the table grows, so the bound pointer holds until selector_clear
        // erases the entry.
        BotPlanner& p = planners_[w];
        p.bot = w;
        bot_planner_bind(&p);
    }
    void knowledge_build(BotWork* w, BotNavi* navi) override {
        if (w) bot_knowledge_create(&w->knowledge, w, navi);
    }
    void knowledge_clear(BotWork* w) override {
        if (w) bot_knowledge_reset(&w->knowledge);
    }
    void knowledge_release(BotWork* w) override {
        if (w) bot_knowledge_release(&w->knowledge);
    }
    void knowledge_update(BotWork* w) override {
        if (w) bot_knowledge_update(&w->knowledge);
    }
    bool selector_select(BotWork* w, bool done, bool running) override {
        BotPlanner* p = find(w);
        return p && bot_planner_update(p, done, running);
    }
    const int32_t* selector_list(BotWork* w) override {
        BotPlanner* p = find(w);
        // The pointer leads into the planner's own vector, so it holds until that list is changed
        // or the planner is erased.
        return p && !p->installed.empty() ? p->installed.data() : nullptr;
    }
    void selector_clear(BotWork* w) override { planners_.erase(w); }
    int32_t selector_state(BotWork* w) override {
        BotPlanner* p = find(w);
        return p ? p->current_state : 0;
    }
    BotAction* action_for(int32_t id) override {
        const BotData& d = bot_data();
        // An id outside the action table gives null instead of indexing past its end.
        if (id < 0 || id >= int32_t(d.actions.size())) return nullptr;
        return bot_action_script(d.actions[size_t(id)].script);
    }
    void battle_begin() override { bot_scripts_rearm(); }
    // Lookup without insertion: asking about an unknown bot must not create an unbound planner.
    BotPlanner* find(BotWork* w) {
        auto it = planners_.find(w);
        return it == planners_.end() ? nullptr : &it->second;
    }

private:
    std::unordered_map<BotWork*, BotPlanner> planners_;
};

ScriptLogic& logic() {
    static ScriptLogic l;
    return l;
}

}  // namespace

BotLogic& bot_script_logic() { return logic(); }
BotPlanner* bot_script_planner(BotWork* w) { return logic().find(w); }

void bot_scripts_rearm() {
    for (int i = 0; i < bot_script_count(); ++i)
        if (BotActionScript* s = bot_action_script(i)) s->rearm();
}

// Start-up and teardown entry points.
void bot_bridge_init() { bot_script_registry_create(); }
void bot_scripts_load() { bot_data_load(); }
void bot_scripts_free() { bot_data_unload(); }
void bot_bridge_destroy() { bot_script_registry_close(); }
