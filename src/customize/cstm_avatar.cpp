// The Avatar mode: the six parts of the pilot's avatar, the voice pitch with sample lines,
// and the avatar fee (see cstm_modes.h).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/bytes.h"
#include "base/log.h"
#include "card/bookkeep.h"
#include "card/card_services.h"
#include "customize/cstm_modes.h"
#include "customize/cstm_select.h"
#include "customize/cstm_shared.h"
#include "customize/cstm_table.h"
#include "customize/cstm_task.h"
#include "customize/custom_data.h"
#include "customize/item_work.h"
#include "hud/msg_window.h"
#include "model/avatar.h"
#include "sound/sound.h"
#include "sound/stream.h"
#include "ui2d/touch.h"

using bytes::get_u16le;
using bytes::put_u16le;

namespace {

constexpr int32_t kAvatarVoice = 0x44015729;
constexpr int kTagFee = 30, kTagSame = 31, kTagLeave = 32;
constexpr uint32_t kAvatarLayout = 0x90001;
constexpr int32_t kPreviewKey = 24;
const char* const kCategories[6] = {"t_avt_skin", "t_avt_head", "t_avt_face2", "t_avt_cloth", "t_avt_deco", "t_avt_face"};
const char* const kPages[4] = {"t_win_page_L", "t_win_page_R", "t_win_page_L2", "t_win_page_R2"};

// Sample lines: line letter and number; the voice number of each character.
const char kLineLetter[5] = {'I', 'I', 'I', 'F', 'B'};
const uint8_t kLineNumber[5] = {31, 11, 62, 1, 11};
const uint8_t kVoiceNumber[20] = {1, 2, 3, 4, 5, 1, 101, 102, 103, 104, 7, 105, 8, 106, 1, 1, 1, 1, 1, 1};

// Pitch offsets of the levels -4..-1, 1..4 per character.
const int16_t kPitch[21][8] = {
    {-100, -75, -50, -25, 20, 40, 60, 80},      {-120, -80, -50, -25, 25, 50, 75, 100},
    {-150, -110, -70, -25, 25, 50, 75, 100},    {-150, -110, -70, -25, 35, 70, 105, 140},
    {-100, -75, -50, -25, 30, 60, 90, 120},     {0, 0, 0, 0, 0, 0, 0, 0},
    {-120, -90, -60, -25, 20, 40, 65, 90},      {-100, -75, -50, -25, 25, 50, 75, 100},
    {-100, -75, -50, -25, 25, 50, 75, 100},     {-100, -75, -50, -25, 20, 40, 65, 90},
    {-100, -75, -50, -25, 30, 60, 90, 120},     {-100, -75, -50, -25, 20, 40, 60, 80},
    {-100, -75, -50, -25, 20, 40, 60, 80},      {-100, -75, -50, -25, 20, 40, 60, 80},
    {}, {}, {}, {}, {}, {}, {},
};

// Goes from item id to item to avatar part, using the low 16 bits of the id. Items of another kind
// give null, and callers test for it.
const AvatarPart* record_of(uint32_t id) {
    const CustomItem* it = cstm_get_item(id & 0xFFFF);
    if (!it || (it->kind_word & CSTM_KIND_MASK) != CSTM_KIND_AVATAR) return nullptr;
    return avatar_part_get(int(it->kind_value));
}

// The item's kind value with no check of its kind; 0xFFFFFFFF stands for an id without an item.
uint32_t sub_of(uint32_t id) {
    const CustomItem* it = cstm_get_item(id & 0xFFFF);
    return it ? it->kind_value : 0xFFFFFFFFu;
}

void copy_parts(CustomData& to, const CustomData& from) {
    // Twelve bytes are the six part ids of 16 bits each, in category order.
    std::memcpy(to.b + cdoff::AVATAR, from.b + cdoff::AVATAR, 12);
}
// The fee commits the voice pitch with the parts.
void copy_parts_and_pitch(CustomData& to, const CustomData& from) {
    copy_parts(to, from);
    to.b[cdoff::PITCH] = from.b[cdoff::PITCH];
}

const CstmFeeQuestion kFeeQuestion{kTagFee, kTagSame, kTagLeave, cstm_avatar_fee, bookkeep_avatar_fee,
                                   copy_parts_and_pitch, copy_parts};

}  // namespace

// The voice id of sample line 0..4 for a character 0..20 (0: nothing plays).
int32_t cstm_sample_voice(int line, int chara) {
    // Character 20 is refused here although the pitch table has a row for it, because kVoiceNumber
    // ends at 19.
    if (line < 0 || line > 4 || chara < 0 || chara > 19) return 0;
    return int32_t(uint32_t('B') << 24 | uint32_t(kVoiceNumber[chara]) << 16 | uint32_t(uint8_t(kLineLetter[line])) << 8 |
                   kLineNumber[line]);
}

// The pitch offset of a voice pitch level for a character (0 for level 0 or outside -4..4).
int32_t cstm_voice_pitch(int level, int chara) {
    if (level == 0 || level < -4 || level > 4 || chara < 0 || chara > 20) return 0;
    // Level 0 has no column, so the positive levels move down by one: -4..-1 use columns 0..3 and
    // 1..4 use columns 4..7. For character 0, level -2 reads column 2 (-50) and level 3 reads
    // column 6 (60).
    return kPitch[chara][level < 0 ? level + 4 : level + 3];
}

namespace cstm {

// Releases the avatars also when the mode is destroyed without a call to end.
CustomizeModeAvatar::~CustomizeModeAvatar() { release_avatars(); }

void CustomizeModeAvatar::release_avatars() {
    avatar_release(&preview);
    for (AvatarInst*& a : thumbnails) avatar_release(&a);
}

void CustomizeModeAvatar::build_parts(CustomizeTaskWork& w) {
    // The character is the group of the part in slot 0 of the held set, not of the unconfirmed
    // one; without a record it falls back to 0. The list below then admits only parts of that
    // group.
    const AvatarPart* first = record_of(cd_avatar(w.edited, 0));
    chara = first ? first->group : 0;
    std::vector<uint32_t> list;
    // These three slots may be left bare, so their list opens with a 0 entry that means "nothing
    // worn".
    const bool may_be_empty = category == 2 || category == 4 || category == 5;
    if (may_be_empty) list.push_back(0);
    std::vector<uint32_t> found;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id) {
        if (cstm_item_kind(id) != CSTM_KIND_AVATAR) continue;
        const AvatarPart* r = record_of(id);
        // A part must belong to the character, carry none of the three low flag bits and fit the
        // chosen category.
        if (!r || r->group != chara || (r->flags & 0x7) || r->kind != category) continue;
        if (cstm_item_work_is_owned(&w.item_work, id)) found.push_back(id);
    }
    // Sorted apart from the final list so that the 0 entry stays in front.
    std::stable_sort(found.begin(), found.end(), [](uint32_t a, uint32_t b) { return cstm_cmp_item_code(uint16_t(a), uint16_t(b)); });
    list.insert(list.end(), found.begin(), found.end());
    parts_view.set(std::move(list), 24);
    // Read from w.saved, so a choice not yet confirmed is still marked when the player comes back
    // to its tab.
    const uint16_t worn = category >= 0 && category < 6 ? cd_avatar(w.saved, category) : 0;
    if (may_be_empty && worn == 0) parts_view.sel = 0;
    else {
        const uint32_t want = sub_of(worn);
        // Matches by kind value rather than by item id, and the last match wins. The 0 entry is
        // skipped, as it names no item.
        for (int i = 0; i < parts_view.count; ++i)
            if (parts_view.entries[size_t(i)] != 0 && sub_of(parts_view.entries[size_t(i)]) == want) parts_view.sel = i;
    }
    parts_view.show_selected();
}

void CustomizeModeAvatar::build_voices(CustomizeTaskWork& w) {
    std::vector<uint32_t> found;
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id)
        if (cstm_item_kind(id) == CSTM_KIND_VOICE && cstm_item_work_is_owned(&w.item_work, id)) found.push_back(id);
    // The kind value of a voice item is its pitch level, compared as signed, so -4 comes before 1.
    // The 0 entry for normal pitch is put in front after the sort.
    std::stable_sort(found.begin(), found.end(), [](uint32_t a, uint32_t b) { return cstm_cmp_item_sub(uint16_t(a), uint16_t(b)); });
    found.insert(found.begin(), 0);
    voice_view.set(std::move(found), 12);
    // The pitch is stored as one byte and must be read as signed: 0xFE is level -2.
    const int pitch = int8_t(w.saved.b[cdoff::PITCH]);
    for (int i = 0; i < voice_view.count; ++i) {
        const uint32_t id = voice_view.entries[size_t(i)];
        if (id == 0 ? pitch == 0 : int32_t(sub_of(id)) == pitch) {
            voice_view.sel = i;
            break;
        }
    }
    voice_view.show_selected();
}

void CustomizeModeAvatar::build_preview(CustomizeTaskWork& w) {
    // The preview is rebuilt from nothing on each change of part. When creation fails the pointer
    // is null and the mode runs on without a preview.
    avatar_release(&preview);
    preview = avatar_create(kPreviewKey);
    if (!preview) return;
    preview->flags |= AV_OWN_LOADS;
    uint16_t parts[6];
    // Taken from w.saved, so the player sees the choice before paying for it.
    for (int i = 0; i < 6; ++i) parts[i] = cd_avatar(w.saved, i);
    avatar_set_parts(&preview, parts);
    avatar_collect_sprites(preview);
    preview->key = kPreviewKey;
    avatar_update(preview, false);
}

void CustomizeModeAvatar::build_thumbnails() {
    for (AvatarInst*& a : thumbnails) avatar_release(&a);
    // The skin category and the voice tab have no thumbnails; the old ones are already gone by
    // now, so leaving here empties the grid.
    if (category == 0 || voice_tab) return;
    for (int n = 0; n < 24; ++n) {
        // Only the visible page is built, and slot n matches touch cell n: with top at 24, cell 0
        // shows entry 24. A 0 entry leaves its slot empty.
        const int idx = parts_view.top + n;
        if (idx >= parts_view.count) break;
        const uint32_t id = parts_view.entries[size_t(idx)];
        if (id != 0) avatar_create_from_parts(&thumbnails[n], n, uint16_t(id), false, true);
    }
}

void CustomizeModeAvatar::play_sample(const CustomizeTaskWork& w, int line) {
    const int c = std::clamp<int>(chara, 0, 20);
    // Silences the previous sample first, so quick taps do not overlap.
    snd_stop_cues_and_streams(true);
    last_voice = cstm_sample_voice(line, c);
    // The level comes from w.saved, so a caller that changes the pitch must store it before
    // calling.
    last_pitch = cstm_voice_pitch(int8_t(w.saved.b[cdoff::PITCH]), c);
    if (last_voice != 0) snd_play_voice(last_voice, false, 0, last_pitch);
}

void CustomizeModeAvatar::begin(CustomizeTaskWork& w) {
    pdata_copy_custom_block(w.item_work);
    // The working copy starts equal to the held set, which means confirming at once costs nothing.
    w.saved = w.edited;
    region_set_live(w.camera_region, false);
    state = 0;
    voice_tab = false;
    // Must be set before build_parts, which filters by category; build_thumbnails in turn reads
    // the list that build_parts fills.
    category = 1;
    parts_view.reset();
    voice_view.reset();
    voice_button = -1;
    sample = 0;
    build_parts(w);
    build_voices(w);
    build_preview(w);
    build_thumbnails();
    for (int i = 0; i < 24; ++i) {
        char name[24];
        // Four rows of six: i = 0 gives t_avt_A1, i = 7 gives t_avt_B2 and i = 23 gives t_avt_D6.
        std::snprintf(name, sizeof name, "t_avt_%c%d", 'A' + i / 6, i % 6 + 1);
        region_make(&cells[i], kAvatarLayout, name, TOUCH_ATTR_NO_FRONT);
    }
    for (int i = 0; i < 6; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "t_sample_%d", i + 1);
        region_make(&sample_buttons[i], kAvatarLayout, name, TOUCH_ATTR_NO_FRONT | TOUCH_ATTR_NO_HITS);
        region_make(&category_buttons[i], kAvatarLayout, kCategories[i], TOUCH_ATTR_NO_FRONT);
    }
    region_make(&voice_region, kAvatarLayout, "t_avt_voice", TOUCH_ATTR_NO_FRONT);
    for (int i = 0; i < 4; ++i) region_make(&page_buttons[i], kAvatarLayout, kPages[i], TOUCH_ATTR_NO_FRONT);
    cstm_decide_regions(&confirm_region, &leave_region, TOUCH_ATTR_NO_FRONT);
    cstm_play_mode_voice(w, kAvatarVoice);
}

bool CustomizeModeAvatar::update(CustomizeTaskWork& w) {
    uint32_t ev[4] = {0, 0, 0, 0};
    bool done = false;
    switch (state) {
    case 0: {
        // Set by the first tap that is accepted. Cells come first, then categories, the voice tab,
        // page buttons, samples and last the confirm and leave buttons, so a change and its
        // question cannot fall in the same frame.
        bool taken = false;
        CstmListView& v = voice_tab ? voice_view : parts_view;
        const int cell_count = voice_tab ? 12 : 24;
        for (int n = 0; n < cell_count && !taken; ++n) {
            if (!region_tapped(cells[n])) continue;
            const int idx = v.top + n;
            // Tapping the selected part again does nothing, but tapping the selected voice passes,
            // so its sample can be heard again.
            if (idx < 0 || idx >= v.count || (!voice_tab && idx == v.sel)) continue;
            const uint32_t id = v.entries[size_t(idx)];
            // A blocked item does not use up the frame's tap; the remaining buttons are still
            // tested.
            if (id != 0 && cstm_item_is_blocked(id)) continue;
            taken = true;
            v.sel = idx;
            ev[0] |= 0x1;
            if (!voice_tab) {
                voice_button = -1;
                // An exclusive part in slot 2 cannot be worn with slot 5: choosing it empties slot
                // 5 (byte offset 10), and choosing anything for slot 5 empties slot 2 (byte offset
                // 4) if that holds an exclusive part. Both must happen before build_preview, which
                // reads w.saved.
                if (category == 2 && id != 0 && cstm_avatar_part_is_exclusive(id)) put_u16le(w.saved.b + cdoff::AVATAR + 10, 0);
                if (category == 5 && cstm_avatar_part_is_exclusive(cd_avatar(w.saved, 2)))
                    put_u16le(w.saved.b + cdoff::AVATAR + 4, 0);
                put_u16le(w.saved.b + cdoff::AVATAR + 2 * size_t(category), uint16_t(id));
                build_preview(w);
                cstm_cue(0x100BE);
            } else {
                // Six matches no part slot.
                category = 6;
                const CustomItem* it = cstm_get_item(id);
                // An entry that is not a voice item, such as the leading 0, stores normal pitch.
                // This must precede play_sample, which reads the stored level.
                w.saved.b[cdoff::PITCH] =
                    it && (it->kind_word & CSTM_KIND_MASK) == CSTM_KIND_VOICE ? uint8_t(int8_t(it->kind_value)) : 0;
                play_sample(w, sample);
            }
        }
        for (int b = 0; b < 6 && !taken; ++b) {
            // The current category is ignored, except from the voice tab, where each category
            // button leads back to the parts.
            if (!region_tapped(category_buttons[b]) || (!voice_tab && category == b)) continue;
            taken = true;
            // The tab flag and the category are set before the two builds because both decide what
            // gets built.
            voice_tab = false;
            voice_button = -1;
            category = b;
            build_parts(w);
            build_thumbnails();
            ev[2] |= 0x200000;
            cstm_cue(0x100E0);
        }
        if (!taken && region_tapped(voice_region) && !voice_tab) {
            taken = true;
            voice_button = 0;
            voice_tab = true;
            category = 6;
            build_voices(w);
            build_thumbnails();
            ev[2] |= 0x400000;
            cstm_cue(0x100E0);
        }
        for (int b = 0; b < 4 && !taken; ++b) {
            CstmListView& shown = voice_tab ? voice_view : parts_view;
            // turn moves the view, so it is called only after a tap. If it reports no movement,
            // the tap stays free for the later tests.
            if (!region_tapped(page_buttons[b]) || !shown.turn(b)) continue;
            taken = true;
            cstm_cue(b < 2 ? 0x100DC : 0x10323);
            build_thumbnails();
            ev[2] |= 0x1000;
            if (b == 0) ev[2] |= 0x40000000u;
            if (b == 1) ev[2] |= 0x80000000u;
            if (b == 2) ev[3] |= 0x1;
            if (b == 3) ev[3] |= 0x2;
        }
        // Only the first five sample buttons have a line.
        for (int b = 0; b < 5 && !taken; ++b) {
            if (!region_tapped(sample_buttons[b])) continue;
            taken = true;
            sample = b;
            play_sample(w, b);
            ev[2] |= 0x800000;
        }
        // can_confirm still holds the result from the end of the previous update, as it is worked
        // out again only after this switch.
        if (!taken) taken = cstm_fee_ask_step(w, kFeeQuestion, confirm_region, leave_region, can_confirm, ev[0], state);
        break;
    }
    default:
        cstm_fee_answer_step(w, kFeeQuestion, state, done);
        break;
    }

    // Done after the switch so that a change of tab takes effect in the same frame. The voice list
    // uses cells 0..11 only and has no paging, while the sample buttons belong to it alone.
    for (int n = 12; n < 24; ++n) region_set_live(cells[n], !voice_tab);
    for (TouchRegion* r : page_buttons) region_set_live(r, !voice_tab);
    for (TouchRegion* r : sample_buttons) region_set_live(r, voice_tab);
    const CstmListView& v = voice_tab ? voice_view : parts_view;
    at_first = v.at_first();
    at_last = v.at_last();
    // An unchanged set is free; a changed one needs at least the fee, so with a fee of 100, 99
    // points are not enough.
    can_confirm = cstm_custom_equal(&w.edited, &w.saved) || float(cstm_avatar_fee()) <= pdata_get_game_points();
    CstmAvatarShared& s = w.shared.avatar;
    s.avatar_list_sel = v.sel;
    s.avatar_list_count = v.count;
    s.avatar_list_top = v.top;
    s.avatar_list_page = v.page;
    // A pointer into the list's own storage, which a rebuild may move; it is therefore published
    // again on every update.
    s.avatar_list = v.entries.data();
    s.avatar_voice_tab = voice_tab ? 1 : 0;
    s.avatar_category = category;
    s.avatar_voice_button = voice_button;
    s.avatar_chara = chara;
    s.avatar_sample = sample;
    if (can_confirm) ev[0] |= 0x2;
    if (at_first) ev[3] |= 0x4;
    if (at_last) ev[3] |= 0x8;
    // Only the bits this mode owns are replaced, and word 1 is left alone. Because ev starts at
    // zero, a tap's bit lasts for one update.
    static const uint32_t kMask[4] = {0xF, 0, 0x200000 | 0x400000 | 0x800000 | 0x1000 | 0xC0000000u, 0xF};
    for (int i = 0; i < 4; ++i) w.shared.events[i] = (w.shared.events[i] & ~kMask[i]) | (ev[i] & kMask[i]);
    return done;
}

void CustomizeModeAvatar::end(CustomizeTaskWork& w) {
    pdata_copy_custom_block(w.item_work);
    // The recent marks of avatar and voice items are updated in the work copy first, and
    // pdata_set_items then hands the result to the player data.
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id)
        if (cstm_item_kind(id) & CSTM_KIND_AVATAR) cstm_item_work_recent_update(&w.item_work, id, false);
    for (uint32_t id = 1; id <= CSTM_ID_MAX; ++id)
        if (cstm_item_kind(id) & CSTM_KIND_VOICE) cstm_item_work_recent_update(&w.item_work, id, false);
    pdata_set_items(w.item_work);
    // Cleared before the lists, since it holds a pointer into their entries.
    w.shared.avatar = CstmAvatarShared{};
    parts_view.reset();
    voice_view.reset();
    release_avatars();
    for (TouchRegion*& r : cells) touch_region_destroy(&r);
    for (TouchRegion*& r : sample_buttons) touch_region_destroy(&r);
    for (TouchRegion*& r : category_buttons) touch_region_destroy(&r);
    for (TouchRegion*& r : page_buttons) touch_region_destroy(&r);
    touch_region_destroy(&voice_region);
    touch_region_destroy(&confirm_region);
    touch_region_destroy(&leave_region);
    snd_stop_cues_and_streams(true);
}

}  // namespace cstm
