// The bot's knowledge sets: one family of six sets (friend, enemy, danger, profit, tact,
// vehicle) that perceive the battle and write what they find into the bot's condition
// variables. The holder (`BotKnowledge`, bot/bot_knowledge.h) lives in the bot record; the
// sets live from `bot_knowledge_create` to `bot_knowledge_release`, and a reset keeps their
// allocations but sizes them again for the current stage.
#pragma once
#include <cstdint>

#include "bot/bot_knowledge.h"
#include "bot/bot_view.h"

struct BotKnowledge;
struct BotWork;
class BotNavi;

// One row of the knowledge skill table (8 rows of 18 words; word 16 is the row's data block).
struct BotKnowledgeSkillRow {
    float w0, w1, w2, w3;
    int32_t w4;
    float w5, w6;
    float view_cos;        // word 7: the view cone's cosine
    float w8;
    float fade;            // word 9: a player record's fade per tick
    float w10, w11, w12, w13, w14, w15;
    const int32_t* block;  // word 16
    int32_t w17;
};
extern const BotKnowledgeSkillRow bot_skill_table[8];
// The row of a bot: its level plus its adjustment, held to 0..5 but never below the level;
// null for a row above 7.
const BotKnowledgeSkillRow* bot_knowledge_skill_row(int level, int adjustment);

enum BotKnowledgeSetIndex { BKS_FRIEND, BKS_ENEMY, BKS_DANGER, BKS_PROFIT, BKS_TACT, BKS_VEHICLE, BKS_COUNT };

class BotKnowledgeBase {
public:
    BotKnowledgeBase(BotKnowledge* holder, BotWork* work);
    virtual ~BotKnowledgeBase() = default;
    // Allocates what the set needs and clears it; false when an allocation failed.
    virtual bool init() = 0;
    virtual void clear() = 0;
    virtual void release() = 0;
    virtual void update(BotKnowledgeView& vars, BotNavi* navi) = 0;
    // The published records and their number (none in the base).
    virtual const BotKnowEntry* records(int* count) const {
        if (count) *count = 0;
        return nullptr;
    }

    BotKnowledge* holder;
    BotWork* work;            // null unless an active bot record
    int32_t player = -1;
    uint32_t damaged_by = 0;  // bit n: player n damaged the bot since this set's last update
    uint32_t last = 0, prev = 0, elapsed = 0;   // bot clock

protected:
    void reset_base();        // player re-read, mask and times zeroed
};

// What the sets read of the robots, the stage, the bot core and the enemy side.
struct BotSearchPoint {
    int32_t index = 0;
    uint32_t flags = 0;
    float position[3] = {};
    float radius = 5.0f;
    float sight = 40.0f;
    int32_t area_key = -1;
};
// The robot's eye; false: the caller takes the robot's position.
bool bot_know_eye(int player, float out[3]);
// Whether the field collision finds something on the segment.
bool bot_know_segment_blocked(const float a[3], const float b[3]);
// The search points the bot core built for the stage.
int bot_know_search_point_count();
bool bot_know_search_point(int index, BotSearchPoint* out);
// The area key is marked reached in the bot's area list.
bool bot_know_area_reached(int player, int32_t key);
// The team record's selection word (-1: neither value).
int bot_know_team_selection(int team);
// The machine is in its special state.
bool bot_know_machine_special(int32_t key);
// A stage-information object: its position and radius.
bool bot_know_stage_info(int32_t id, float position[3], float* radius);
// The size of the enemy group a player belongs to (co-operative battles).
int bot_know_enemy_group_size(int player);
// The bot's enemy link designates a ready enemy member; `subtype` gets its subtype.
bool bot_know_enemy_link_ready(int player, int* subtype);
// The player's co-operative side bit (0 or 1); two players see each other in a co-operative
// battle only on the same side.
int bot_coop_side_bit(int player);
// The stage's enemy-request rule: whether it is active and its active zone.
bool bot_know_request_rule(bool* zone_active, float centre[3], float* radius);
// Families the danger and profit scans add to the stage facts' object families (keys by
// index through `bot_world_source_key`, details through `bot_world_object`).
enum : int { BOT_SRC_ARMS_OBJECT = 100, BOT_SRC_HAZARD, BOT_SRC_BOSS_ZONE, BOT_SRC_PICKUP, BOT_SRC_USABLE };

// The body words of the bot that drives a player (bot/bot_knowledge.h); false for no bot.
bool bot_body_words(int player, BotBodyWords* out);
// The opponents a bot's team mates in the fight saw at their last updates (a bit per
// player): the body words' mask. Reset when the bots begin a battle.
uint32_t bot_team_reports(int player);
void bot_team_sighting_reset();

// The holder's life cycle (the scripted logic calls these).
void bot_knowledge_create(BotKnowledge* k, BotWork* work, BotNavi* navi);
void bot_knowledge_reset(BotKnowledge* k);
void bot_knowledge_release(BotKnowledge* k);
void bot_knowledge_update(BotKnowledge* k);
// The update at a given bot-clock time (tests; the update reads the bot manager's clock).
void bot_knowledge_update_at(BotKnowledge* k, uint32_t now);
// A damage notice: player `by` hurt the bot (every set's mask).
void bot_knowledge_damaged(BotKnowledge* k, int by);
// Test hook: the chat queues' bot frame count (`use` false: the bot manager's).
void bot_chat_set_clock(bool use, uint32_t now);
// Test hook: the next `n` set allocations of create fail (0 turns it off).
void bot_knowledge_fail_allocations(int n);

// Sight tests. `bot_can_see_point`: the point is in the robot's view cone (cosine above
// `cone_cos`), closer than `range` and the line from its eye is clear.
bool bot_can_see_point(int player, const float point[3], float cone_cos, float range);
// 0 unseen, 1 in the cone and range, 3 seen; `dot` gets the facing's cosine to the target.
int bot_can_see_player(int bot, int target, float cone_cos, float range, float* dot);
// The same test for many targets of one bot: its eye and facing taken once.
struct BotViewer {
    int bot = -1;
    bool valid = false;
    float eye[3] = {}, facing[3] = {};
};
BotViewer bot_viewer_of(int bot);
int bot_can_see_player_from(const BotViewer& viewer, int target, float cone_cos, float range, float* dot);
// The facing (-Z axis) of rotation angles x, y, z.
void bot_facing_of(const float rot[3], float out[3]);

// True when the variable's value is 1, its argument names a stage-information object and the
// player stands inside that object's radius.
bool bot_enemy_in_watch_area(const BotCondVar& var, int player);
struct BotKnowledgeDataPlayer;
// The urgency of an opponent record: smaller is more urgent, the largest float means ignore.
float bot_enemy_score(const float bot_pos[3], int bot_team, const BotKnowledgeBase* set, const BotKnowledgeView& vars,
                      const BotKnowledgeDataPlayer& record, float facing_dot);

// The most records a pooled set keeps (search points and machines beyond it are ignored, logged once).
constexpr int BOT_TACT_MAX_SEARCH = 1024;
constexpr int BOT_VEHICLE_MAX = 256;
