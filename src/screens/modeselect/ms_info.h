// The event and co-operative information pages of the mode select (screens 1 and 2): the
// event's title, period, hours, entry class, stage and team size, join or back (and, on the
// co-operative page, a battle with the venue's players behind a notice); a faction event
// assigns the pilot a side with its animation and voices. Main thread only.
#pragma once
#include <cstdint>

#include "screens/modeselect/mode_select.h"
#include "screens/modeselect/ms_indicators.h"
#include "ui2d/aet_obj.h"

struct TouchRegion;
struct PopupWindow;

// The information fields of an 888-byte event record, at the attend answer's places
// (core/genparam.h): id, start, end, open, close, flags, minimum class, title 2 (64
// bytes), catch 66 (128), information 194 (384); flag bit 0x4 the event has its own
// title; the rule index at 785.
struct MsInfoRecord {
    uint16_t id = 0;
    int64_t start = 0, end = 0;
    uint16_t open = 0, close = 0;
    uint8_t flags = 0;
    int8_t min_class = 0;
    uint8_t rule = 0;  // 0..15 (others read 0)
    char title[65] = {}, catch_text[129] = {}, info[385] = {};
};
bool ms_info_parse(const uint8_t* rec, size_t size, MsInfoRecord& out);
void ms_info_write(const MsInfoRecord& in, uint8_t* rec, size_t size);

// Texts: period "%4d年%02d月%02d日(%s曜日)\n〜..." (game time, UTC + 9 h), hours
// "%02d:%02d〜%02d:%02d" (a closing hour below 7 counts past 24), entry class, team size.
void ms_info_period_text(int64_t start, int64_t end, char* out, int cap);
void ms_info_hours_text(uint16_t open, uint16_t close, char* out, int cap);
void ms_info_class_text(int min_class, const char* (*class_name)(int), char* out, int cap);
void ms_info_team_text(bool event_page, int rule_kind, int players, char* out, int cap);

// The event page's join waits while one of the six events of the pilot's stats block (of a
// category other than 2 and 5, known to the general parameters) has ended and waits for its
// results (schedule state bit 0x4).
bool ms_info_ended_event_pending();
// The pilot's stored side (0 or 1) of a faction event: the sub-index byte of the event's slot in
// the stats block; -1 when none is stored.
int ms_info_stored_side(uint16_t id);

class ModeSelectInfo : public ModeSelectBase {
public:
    explicit ModeSelectInfo(bool coop) : coop_(coop) {}
    void begin(ModeSelectWork* w) override;
    bool update(ModeSelectWork* w) override;
    void end(ModeSelectWork* w) override;
    void draw(ModeSelectWork* w) override;

    bool coop() const { return coop_; }
    MsInfoRecord record;
    bool have_record = false;
    int32_t display_state = -1;
    bool join = false;
    int32_t rotation_timer = 180, cancel_lock = 30;
    int32_t state = 0;
    int32_t chosen = -1;
    int32_t side = -1, side_timer = 0;
    uint32_t side_flags = 0;  // 0x1 start, 0x2 first mark, 0x4 second mark, 0x8 finished
    float voice_left = 0;
    char period[128] = {}, hours[128] = {}, klass[128] = {}, team[128] = {};
    AetSlot objects[21] = {};
    AetSlot buttons[3][2] = {};  // composition, dark variant
    TouchRegion* regions[3] = {};
    TouchRegion* op_region = nullptr;
    PopupWindow* notice = nullptr;
    // The rule's stages (rule bytes 4..7), whether it rotates them (byte 30 > 0), the
    // rotation entry shown and its name and subtitle texts.
    uint8_t stage_ids[4] = {255, 255, 255, 255};
    bool rotates = false;
    int32_t rotation_entry = 0;
    char stage_name[96] = {}, stage_sub[96] = {};
    MsCountdownWarning countdown{};
    MsConsumptionNotice consumption{};
    bool closing = false;  // the frame and operator play their closing parts

private:
    bool coop_;
    void update_event(ModeSelectWork* w);
    void update_coop(ModeSelectWork* w);
    void step_side();
    void bind_stage();
    bool join_allowed() const;
    void log_join() const;
    bool operator_closed() const;
};

extern const char* const MS_INFO_STORE_NOTICE;
