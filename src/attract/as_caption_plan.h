// The battle-intro captions 0..22 decided from one record of inputs: which composition each
// caption shows, the marker it holds, the node texts it attaches and the cues it schedules;
// and the texts those nodes draw. Pure functions, so the choice can be tested by table.
#pragma once
#include <cstdint>
#include <string>

constexpr int CAPTION_COUNT = 23;
constexpr int CAPTION_TICKETS = 5, CAPTION_HAPPENINGS = 5;

struct CaptionTask {
    uint8_t badges = 0, condition = 0;  // condition 0: no task
    uint16_t param = 0;
};
struct CaptionTicket {
    uint8_t type = 0;
    uint16_t amount = 0;
    char name[64] = {};
};
struct CaptionHappening {
    float probability = 0;
    char name[64] = {};
};

struct CaptionInputs {
    // The rank mission: shown (M), its id, time (seconds), badge counter and three tasks.
    bool mission_on = false;
    uint8_t mission_id = 0;
    uint16_t mission_time = 0, badge_counter = 0;
    CaptionTask tasks[3];
    // Rule and flow.
    int32_t play_type = 0, battle_kind = 0;
    uint32_t rule_flags = 0, rule_flags2 = 0, flow_flags = 0, flow_flags2 = 0;
    uint16_t event_code = 0;
    bool solo = false, venue_group = false, cpu_setting_zero = false;
    int32_t plant_damage = 0, rule_mode = 0, union_level = 0, interceptions = 0, ace_mode = 0;
    bool own_team_defends = false;  // own team owns control point -1
    int32_t own_team = 0;
    bool event_has_title = false, union_event_has_title = false;
    int32_t stage_id = -1;
    int32_t seed_count = -1;  // the score's seed-box list, -1 none
    int32_t happenings = 0;
    CaptionHappening happening[CAPTION_HAPPENINGS];
    int32_t tickets = 0;
    CaptionTicket ticket[8];
};

struct CaptionCue {
    int32_t cue, frames;
};
struct CaptionTextNode {
    const char* node;  // empty: none
    int32_t kind;      // 0..30; -1 with `line`: a boost-ticket line
    int32_t line;
};
struct CaptionShow {
    bool shown = false;
    uint32_t layout = 0;
    std::string comp;
    bool looped = false;
    std::string hold;   // a marker to jump to and pause at (empty: play once)
    std::string range;  // the boost tickets: play to this marker
    CaptionTextNode texts[10] = {};
    int32_t text_count = 0;
    std::string nodes_shown[3];  // bonus banner nodes made visible
    int32_t node_count = 0;
    bool sb_node = false;        // the banner's nested "SB" loop
};
struct CaptionPlan {
    CaptionShow caption[CAPTION_COUNT];
    CaptionCue cues[16];
    int32_t cue_count = 0;
};

// Derived tests.
int32_t caption_event_id(const CaptionInputs& in);
int32_t caption_union_event_id(const CaptionInputs& in);
bool caption_coop(const CaptionInputs& in);
// The sortie line of the battle: a team line (kind 1, this cabinet's player's operator) or a
// common line (kind 0) of the message lines.
struct CaptionLine {
    int32_t kind, id;
};
CaptionLine caption_sortie_line(const CaptionInputs& in);
// Bonus conditions: 0 BC, 1 DC, 2 UC, 3 CC, 4 SB; `full` the second test.
bool caption_bonus(const CaptionInputs& in, int which, bool full);

void caption_plan(const CaptionInputs& in, CaptionPlan* out);

// Texts: the condition format of a task (empty for none), the mission text of category
// kinds 0..6, the stage subtitle composition (null: none), the happening's chance word and a
// boost-ticket line (empty when the ticket does not count in this battle).
std::string caption_task_text(uint8_t mission_id, const CaptionTask& t);
const char* caption_mission_text(const CaptionInputs& in, int kind);
const char* caption_stage_subtitle(int stage_id);
const char* caption_chance_word(float probability);
// The icons after the stage subtitle, in order (up to three): the rule's mode word 2, bit 18
// of its second flag word, a battle without happenings.
constexpr uint32_t CAPTION_ICON_MODE2 = 0x200d3, CAPTION_ICON_FLAG18 = 0x200d0, CAPTION_ICON_NO_HAPPENINGS = 0x200d1;
int caption_subtitle_icons(const CaptionInputs& in, uint32_t out[3]);
std::string caption_ticket_line(const CaptionInputs& in, const CaptionTicket& t);
