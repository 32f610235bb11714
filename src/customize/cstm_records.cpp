// The records customise reads of its neighbours.
#include "customize/cstm_records.h"

#include <algorithm>

#include "base/bytes.h"

#include "card/card_services.h"
#include "card/pdata.h"
#include "core/strtbl.h"
#include "score/medal.h"
#include "model/robparts.h"
#include "score/score_box.h"
#include "score/score_tables.h"

bool cstm_set_bonus(const uint16_t part_items[4], float out[26]) {
    const uint32_t items[4] = {part_items[0], part_items[1], part_items[2], part_items[3]};
    return rob_parts_full_set(items, out);
}

bool cstm_save_record(PlayerSaveRecord& out) {
    if (!pdata_is_loaded()) return false;
    out = save_slot_record();
    return true;
}

bool cstm_counter_info_of_material(int index, CstmCounterInfo* out) {
    const MaterialDesc* d = material_descriptor(index);
    if (!d || !out) return false;
    out->family = d->family == kFamSeed ? int8_t(-1) : int8_t(d->family);
    out->rarity = int8_t(d->tier);
    out->icon = d->icon;
    out->name = d->name;
    out->text = d->description;
    // The descriptor's rank and amount are what a token exchange of the counter costs (a
    // token 29..34 and how many), its value the game points of a points exchange.
    out->token_index = uint8_t(d->rank);
    out->token_amount = uint16_t(d->amount);
    out->points_price = d->value;
    return true;
}

bool cstm_medal_info(int index, CstmMedalInfo* out) {
    const MedalRow* r = medal_row(index);
    if (!r || !out) return false;
    out->flags = r->flags;
    out->order = int16_t(r->display >> 16);
    out->value = r->threshold;
    out->name = strtbl_get(r->text[0]);
    out->text = strtbl_get(r->text[1]);
    out->unit = strtbl_get(r->text[2]);
    out->icon = int32_t(r->icon);
    return true;
}

// No module keeps these two game settings yet: three pieces per piece, up to rank 8.
void cstm_exchange_settings(int* needed, int* highest_rank) {
    if (needed) *needed = 3;
    if (highest_rank) *highest_rank = 8;
}

const char* cstm_class_name(int cls) { return cls >= 0 && cls <= 45 ? class_row(cls).name : nullptr; }

bool cstm_part_record_of_part(uint32_t part, CstmPartRecord* out) {
    const RobPartRow* row = rob_parts_get(part);
    if (!row || !out || row->kind < 0 || row->kind > 3) return false;
    out->slot = row->kind;
    for (int k = 0; k < ROB_PARAMS; ++k) out->values[k] = row->params[k];
    out->chip_capacity = float(row->chip_capacity);
    out->set_id = row->series;
    return true;
}

bool cstm_career_condition_met(uint16_t flags, uint16_t value) {
    if (!(flags & 0x8000)) return false;
    // The player's award counts: 168 16-bit counts at 108 of the stats block.
    PlayerStats st;
    pdata_get_stats(st);
    int32_t awards[MEDAL_ROWS];
    for (int i = 0; i < MEDAL_ROWS; ++i) awards[i] = bytes::get_u16le(st.b + 108 + 2 * size_t(i));
    return medal_summary(flags, value, awards);
}

int cstm_medal_remaining(int medal) {
    PlayerStats st;
    pdata_get_stats(st);
    MedalCareer career;
    medal_career_from_stats(st.b, career);
    return std::max(0, medal_counter_remaining(medal, career));
}
