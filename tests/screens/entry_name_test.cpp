// The name entry (mode 3) and the character selection (mode 2) run by key scripts: typing
// past ten characters, voicing marks, the reading-key cool-down, blank and NG names, the
// confirmation, the time-out's name, a declined forced rename that keeps the player's
// name; the character selection's voices, decision, time-out and stored character.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "card/custom_fields.h"
#include "customize/cstm_table.h"
#include "customize/custom_data.h"
#include "hud/msg_window.h"
#include "hud/overlay_env.h"
#include "model/avatar.h"
#include "model/avatar_write.h"
#include "screens/entry/card_entry.h"
#include "screens/entry/entry_chara.h"
#include "screens/entry/entry_name.h"
#include "screens/entry_fixture.h"

namespace {

class EntryKeys : public EntryTest {
protected:
    CardEntryWork* w = nullptr;
    ScreenTouch press;

    void SetUp() override {
        EntryTest::SetUp();
        hud_set_cue_sink([](int32_t, uint32_t) {});
        card.loaded = true;
        std::strcpy(card.pd.name, "Before");
        ASSERT_TRUE(card_entry_task_open());
        run_tasks();
        w = card_entry_work();
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override {
        hud_set_cue_sink(nullptr);
        EntryTest::TearDown();
    }
    void enter(int number) {
        w->pending_mode = number;
        for (int i = 0; i < 5 && w->current_mode != number; ++i) run_tasks();
        ASSERT_EQ(w->current_mode, number);
    }
    EntryModeNameEntry* name_mode() { return static_cast<EntryModeNameEntry*>(w->mode); }
    EntryModeSelectChara* chara_mode() { return static_cast<EntryModeSelectChara*>(w->mode); }
    void tap(std::vector<const TouchRegion*> regions) {
        press = std::move(regions);
        run_tasks();
        press.clear();
    }
    void key(int k) {
        ASSERT_GE(k, 0);
        tap({name_mode()->char_keys[k]});
    }
    void fkey(int k) { tap({name_mode()->function_keys[k]}); }
    // The key on the current page whose label is `label` (-1 none).
    int find(const char* label) {
        for (int k = 0; k < NAME_KEYS; ++k)
            if (name_mode()->labels[k] && std::strcmp(name_mode()->labels[k], label) == 0) return k;
        return -1;
    }
    bool msg_open() const { return w->msgwin && w->msgwin->state == MSGWIN_OPEN; }
    void answer(int choice) {
        ASSERT_TRUE(msg_open());
        w->msgwin->choice = choice;
        w->msgwin->state = MSGWIN_RESET;
        run_tasks();  // the window resets and closes
        run_tasks();
    }
};

TEST_F(EntryKeys, TypingEditsTheCellsAndTheEleventhCharacterPushesTheLastOut) {
    enter(ENTRY_NAME_ENTRY);
    fkey(NAME_KEY_HANKAKU);  // only on the letter pages
    EXPECT_EQ(name_mode()->page, 0);
    fkey(NAME_KEY_ENG);
    fkey(NAME_KEY_HANKAKU);
    ASSERT_EQ(name_mode()->page, 5);
    const char* letters = "abcdefghij";
    for (const char* p = letters; *p; ++p) {
        const char l[2] = {*p, 0};
        const int k = find(l);
        ASSERT_GE(k, 0) << l;
        key(k);
    }
    EXPECT_EQ(name_mode()->typed, "abcdefghij");
    // The cursor stops on cell 9: the eleventh character goes in there, the old last is lost.
    key(find("z"));
    EXPECT_EQ(name_mode()->typed, "abcdefghiz");
    EXPECT_EQ(name_mode()->cells.length, 10);
    EXPECT_STREQ(w->status.name_text, "abcdefghiz");
    fkey(NAME_KEY_DELETE);
    EXPECT_EQ(name_mode()->typed, "abcdefghi");
}

TEST_F(EntryKeys, VoicingMarkCombinesAndTheReadingKeyCoolsDown) {
    enter(ENTRY_NAME_ENTRY);
    ASSERT_EQ(name_mode()->page, 0);
    key(find("か"));
    const int mark = find("゛");
    ASSERT_GE(mark, 0);
    key(mark);
    EXPECT_EQ(name_mode()->typed, "が");
    EXPECT_EQ(name_mode()->cells.length, 1);
    // Page 2: a reading key opens its kanji page; the same touch held on does not pick one.
    fkey(NAME_KEY_KANJI);
    ASSERT_EQ(name_mode()->page, 2);
    int reading = -1;
    for (int k = 0; k < NAME_KEYS && reading < 0; ++k)
        if (name_mode()->labels[k] && *name_mode()->labels[k]) reading = k;
    ASSERT_GE(reading, 0);
    for (int i = 0; i < 20; ++i) key(reading);
    EXPECT_EQ(name_mode()->page, 3);
    EXPECT_EQ(name_mode()->typed, "が");
    key(reading);  // the cool-down is over: a kanji is taken, back to the readings
    EXPECT_EQ(name_mode()->cells.length, 2);
    EXPECT_EQ(name_mode()->page, 2);
}

TEST_F(EntryKeys, DecideByName) {
    struct Case {
        const char* what;
        const char* typed;  // on the narrow page, one label per character
        int phase;          // after enter
        bool confirm_yes;
        const char* stored;  // the work's name after the mode (null: still typing)
    };
    const Case cases[] = {
        {"blank name", "  ", 6, false, nullptr},
        {"confirmed", "pilot", 1, true, "pilot"},
        {"confirmation declined", "pilot", 1, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        enter(ENTRY_NAME_ENTRY);
        fkey(NAME_KEY_ENG);
        fkey(NAME_KEY_HANKAKU);
        for (const char* p = c.typed; *p; ++p) {
            if (*p == ' ') {
                fkey(NAME_KEY_RIGHT);
                continue;
            }
            const char l[2] = {*p, 0};
            key(find(l));
        }
        fkey(NAME_KEY_DECIDE);
        EXPECT_EQ(name_mode()->phase, c.phase);
        run_tasks();
        if (c.phase == 1) answer(c.confirm_yes ? MSGWIN_CHOICE_YES : MSGWIN_CHOICE_NO);
        else answer(MSGWIN_CHOICE_OK);
        if (c.stored) {
            EXPECT_EQ(name_mode()->phase, 5);
            run_tasks();
            answer(MSGWIN_CHOICE_OK);  // "decided"
            EXPECT_STREQ(w->name, c.stored);
            EXPECT_EQ(w->pending_mode, ENTRY_REGIST);
            for (int i = 0; i < 3 && w->current_mode == ENTRY_NAME_ENTRY; ++i) run_tasks();
            EXPECT_STREQ(card.pd.name, c.stored);
        } else {
            EXPECT_EQ(name_mode()->phase, 0);
        }
        w->pending_mode = ENTRY_CHECK_CARD;
        for (int i = 0; i < 3 && w->current_mode != ENTRY_CHECK_CARD; ++i) run_tasks();
    }
}

TEST_F(EntryKeys, TimeOutRegistersTheDefaultNameWhateverWasTyped) {
    enter(ENTRY_NAME_ENTRY);
    fkey(NAME_KEY_ENG);
    fkey(NAME_KEY_HANKAKU);
    key(find("q"));
    w->time_left = 0;
    run_tasks();
    EXPECT_EQ(name_mode()->phase, 5);
    const std::string def = name_mode()->default_name;
    ASSERT_EQ(def.size(), 10u);
    EXPECT_EQ(def.substr(0, 7), "Soldier");
    run_tasks();
    answer(MSGWIN_CHOICE_OK);
    EXPECT_EQ(std::string(w->name), def);
}

TEST_F(EntryKeys, DeclinedForcedRenameEndsTheEntryAndKeepsTheName) {
    w->forced_rename = 1;
    enter(ENTRY_NAME_ENTRY);
    EXPECT_EQ(name_mode()->phase, 4);
    run_tasks();
    answer(MSGWIN_CHOICE_NO);
    for (int i = 0; i < 3 && w->current_mode == ENTRY_NAME_ENTRY; ++i) run_tasks();
    EXPECT_EQ(w->current_mode, ENTRY_FINISHED);
    EXPECT_STREQ(card.pd.name, "Before");
}

// The decided row's preset goes into the player data's customise block: the avatar data's
// preset codes resolved through the customise table (preset 37: the second character's parts).
TEST_F(EntryKeys, CharacterSelection) {
    AvatarData ad = avatar_demo_data();
    ad.defaults.assign(70, {0, 1, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF});
    ad.defaults[37] = {6, 7, 8, 9, 0xFFFF, 0xFFFF};
    const std::vector<uint8_t> img = avatar_write(ad);
    ASSERT_TRUE(avatar_data_load_from(img.data(), img.size(), [](const char*) { return int32_t(-1); }));
    ASSERT_TRUE(cstm_table_install(cstm_table_demo()));
    enter(ENTRY_SELECT_CHARA);
    run_tasks();
    ASSERT_EQ(chara_mode()->phase, 1);  // no portrait can be made here: all count as ready
    EXPECT_TRUE(w->status.portraits_ready);
    rec.clear();
    tap({chara_mode()->rows[0]});  // already selected: nothing
    EXPECT_TRUE(rec.voices().empty());
    tap({chara_mode()->rows[9]});
    EXPECT_EQ(chara_mode()->selected, 9);
    EXPECT_EQ(rec.voices(), (std::vector<int32_t>{0x4207491F}));  // row 9's third voice
    tap({chara_mode()->decide_key});
    EXPECT_EQ(chara_mode()->phase, 2);
    run_tasks();
    answer(MSGWIN_CHOICE_NO);
    EXPECT_EQ(chara_mode()->phase, 1);
    // The time running out keeps the selected row.
    w->time_left = 0;
    run_tasks();
    EXPECT_EQ(chara_mode()->phase, 3);
    run_tasks();
    answer(MSGWIN_CHOICE_OK);
    run_tasks();
    ASSERT_EQ(entry_chara_row(9)->preset, 37);
    const uint16_t want[4] = {15001, 15002, 15003, 15004};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cd_avatar(card.pd.custom, i), want[i]) << i;
    EXPECT_EQ(w->voice_chara, entry_chara_row(9)->chara);
    EXPECT_EQ(w->pending_mode, ENTRY_NAME_ENTRY);
    cstm_table_release();
}

TEST(EntryCharaTable, RowsAndVoices) {
    const EntryModeCharaRow* r0 = entry_chara_row(0);
    ASSERT_NE(r0, nullptr);
    EXPECT_EQ(r0->voices[0], 0x42014F01);
    EXPECT_EQ(r0->voices[4], 0x42014203);
    EXPECT_EQ(entry_chara_row(12)->preset, 62);
    EXPECT_EQ(entry_chara_row(12)->chara, 13);
    EXPECT_EQ(entry_chara_row(13), nullptr);
    EXPECT_TRUE(name_is_blank("  　 "));
    EXPECT_FALSE(name_is_blank(" a"));
}

}  // namespace
