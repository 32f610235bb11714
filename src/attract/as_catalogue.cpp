// The scene catalogue (scene id -> file name) and the part table (scene id -> the part's
// four routines). The parts themselves live with their screens; until one installs its
// routines, the groups that keep the field objects out of view do only that.
#include <cstring>

#include "attract/as_work.h"

namespace {

// Indexed by scene id minus one, so the order of the names is what ties a file to its scene: id 1
// is as_test.bin and id 119 is as_l090a000.bin. A name put in the middle would shift every later
// id away from the ranges below, which are written in ids.
const char* const kCatalogue[AUTOSCENE_SCENE_MAX] = {
    "as_test.bin", "as_test2.bin", "as_test3.bin", "as_test4.bin", "as_test5.bin", "as_test6.bin",
    "as_test7.bin", "as_test8.bin", "as_test9.bin", "as_test10.bin", "as_test11.bin", "as_test12.bin",
    "as_l010a000.bin", "as_l020a000.bin", "as_l030a000.bin", "as_s010a000.bin", "as_s010b000.bin", "as_s020a000.bin",
    "as_s020b000.bin", "as_s030a000.bin", "as_s030b000.bin", "as_s040a000.bin", "as_s040b000.bin", "as_t010a000.bin",
    "as_t010b000.bin", "as_w010a000.bin", "as_w020a000.bin", "as_w030a000.bin", "as_s050a000.bin", "as_s050b000.bin",
    "as_s070a000.bin", "as_s070b000.bin", "as_s080a000.bin", "as_s080b000.bin", "as_s090a000.bin", "as_s090b000.bin",
    "as_s100a000.bin", "as_s100b000.bin", "as_s110a000.bin", "as_s110b000.bin", "as_s120a000.bin", "as_s120b000.bin",
    "as_s130a000.bin", "as_s130b000.bin", "as_l040a000.bin", "as_w040a000.bin", "as_s140a000.bin", "as_s140b000.bin",
    "as_s150a000.bin", "as_s150b000.bin", "as_s160a000.bin", "as_s160b000.bin", "as_s151a000.bin", "as_s151b000.bin",
    "as_l060a000.bin", "as_t020a000.bin", "as_s170a000.bin", "as_s170b000.bin", "as_s180a000.bin", "as_s180b000.bin",
    "as_s181a000.bin", "as_s181b000.bin", "as_s020b010.bin", "as_b010a000.bin", "as_w060a000.bin", "as_l050a000.bin",
    "as_w050a000.bin", "as_s110b010.bin", "as_s150b010.bin", "as_s030b010.bin", "as_s170a010.bin", "as_s140a010.bin",
    "as_s190a000.bin", "as_s190b000.bin", "as_s200a000.bin", "as_s200b000.bin", "as_b020a000.bin", "as_t030a000.bin",
    "as_s201a000.bin", "as_s201b000.bin", "as_l070a000.bin", "as_l080a000.bin", "as_w070a000.bin", "as_w080a000.bin",
    "as_s020a020.bin", "as_s030a020.bin", "as_s150a020.bin", "as_s170a020.bin", "as_s190a020.bin", "as_s200a010.bin",
    "as_s170b020.bin", "as_s080b020.bin", "as_s110a020.bin", "as_s110x000.bin", "as_s130x000.bin", "as_s150x000.bin",
    "as_s170x000.bin", "as_s190b010.bin", "as_s210a020.bin", "as_s210x000.bin", "as_s220b020.bin", "as_s230a020.bin",
    "as_s230x000.bin", "as_s210a000.bin", "as_s210b000.bin", "as_s211a000.bin", "as_s211b000.bin", "as_s220a000.bin",
    "as_s220b000.bin", "as_s221a000.bin", "as_s221b000.bin", "as_s230a000.bin", "as_s230b000.bin", "as_s231a000.bin",
    "as_s231b000.bin", "as_l100a000.bin", "as_w100a000.bin", "as_t040a000.bin", "as_l090a000.bin", "as_w090a000.bin",
    "as_s250a000.bin", "as_s250b000.bin", "as_s251a000.bin", "as_s251b000.bin", "as_s260a000.bin", "as_s260b000.bin",
    "as_s261a000.bin", "as_s261b000.bin", "as_s240a000.bin", "as_s240b000.bin", "as_s241a000.bin", "as_s241b000.bin",
    "as_s080x000.bin", "as_s100x000.bin", "as_s160x000.bin", "as_s170x010.bin", "as_s210a030.bin", "as_s210x010.bin",
    "as_s220b030.bin", "as_s230x010.bin", "as_s240x000.bin", "as_s260x000.bin", "as_s070e000.bin", "as_s070g000.bin",
    "as_s080e000.bin", "as_s080g000.bin", "as_s170e000.bin", "as_s170g000.bin", "as_s190e000.bin", "as_s190g000.bin",
    "as_s210e000.bin", "as_s210g000.bin", "as_s240e000.bin", "as_s240g000.bin", "as_s260e000.bin", "as_s260g000.bin",
    "as_s250b020.bin", "as_s260a020.bin", "as_s270a000.bin", "as_s270b000.bin", "as_s280a000.bin", "as_s280b000.bin",
    "as_s290a000.bin", "as_s290b000.bin", "as_s300a000.bin", "as_s300b000.bin", "as_s310a000.bin", "as_s310b000.bin",
    "as_s250a010.bin", "as_s270b010.bin", "as_s280x000.bin", "as_s281a000.bin", "as_s281b000.bin", "as_s140b010.bin",
    "as_s270a010.bin", "as_s242a000.bin", "as_s242b000.bin", "as_s262a000.bin", "as_s262b000.bin", "as_s320a000.bin",
    "as_s320b000.bin", "as_s330a000.bin", "as_s330b000.bin", "as_s340a000.bin", "as_s340b000.bin", "as_s350a000.bin",
    "as_s350b000.bin", "as_s360a000.bin", "as_s360b000.bin", "as_s080a010.bin", "as_s350b010.bin", "as_def2top.bin"
};

// Both ends belong to the range, so {24, 24} is the single scene 24.
struct Range {
    int first, last;
};
// One group of scenes that share their part routines. With hides set, build() gives the group's
// rows the default init and exit that switch the field objects off and on; without it the rows
// start with no routines at all.
struct Group {
    bool hides;
    const Range* ranges;
    int count;
};
const Range kWinTest[] = {{1, 12}};
const Range kSortie[] = {{24, 24}, {56, 56}, {78, 78}, {118, 118}};
const Range kSortie2[] = {{25, 25}};
// Ranges may not overlap another group's. autoscene_part_group answers with the first group that
// fits, while build() writes a row per range entry, so a shared id would get two rows, and enough
// of them would run past the end of g_rows.
const Range kCaption[] = {{16, 23}, {29, 44}, {47, 54}, {57, 63}, {68, 76}, {79, 80},
                          {85, 87}, {89, 115}, {121, 191}};
const Range kBattleEnd[] = {{13, 15}, {26, 28}, {45, 46}, {55, 55}, {65, 67},
                            {81, 84}, {116, 117}, {119, 120}};
const Range kBoss[] = {{64, 64}, {77, 77}};
// The range count comes from sizeof, so r has to be the array itself; a pointer would give a wrong
// count.
#define GROUP(h, r) {h, r, int(sizeof r / sizeof r[0])}
// The position here is the group number that autoscene_part_group returns and
// autoscene_install_part_group takes: 0 for kWinTest up to 5 for kBoss. Reordering the entries
// would send installed routines to other scenes.
const Group kGroups[AUTOSCENE_PART_GROUPS] = {GROUP(true, kWinTest),  GROUP(true, kSortie),
                                              GROUP(true, kSortie2),  GROUP(false, kCaption),
                                              GROUP(true, kBattleEnd), GROUP(true, kBoss)};
#undef GROUP

void hide_objects(AutoSceneWork*) { autoscene_set_objects_visible(false); }
void show_objects(AutoSceneWork*) { autoscene_set_objects_visible(true); }

// Rows stand in group order, not in id order, hence the linear searches. The extra element leaves
// room for the end row even if every catalogue id had a part.
AutoScenePart g_rows[AUTOSCENE_SCENE_MAX + 1];
bool g_built = false;

// Spreads the ranges out into one row per scene id. Scene 118, for example, lies in kSortie, whose
// group hides, so its row starts with hide_objects and show_objects. It runs once, on the first
// lookup or install; a second run would wipe the routines installed since.
void build() {
    int n = 0;
    for (int g = 0; g < AUTOSCENE_PART_GROUPS; ++g)
        for (int r = 0; r < kGroups[g].count; ++r)
            for (int id = kGroups[g].ranges[r].first; id <= kGroups[g].ranges[r].last; ++id) {
                AutoScenePart& p = g_rows[n++];
                p = AutoScenePart{id, nullptr, nullptr, nullptr, nullptr, nullptr};
                if (kGroups[g].hides) {
                    p.init = hide_objects;
                    p.exit = show_objects;
                }
            }
    g_rows[n] = AutoScenePart{};  // id 0 ends the table
    g_built = true;
}

}  // namespace

// Accepts ids from 1 to AUTOSCENE_SCENE_MAX and gives null for anything else, 0 and negative ids
// included.
const char* autoscene_scene_file(int32_t id) {
    return id >= 1 && id <= AUTOSCENE_SCENE_MAX ? kCatalogue[id - 1] : nullptr;
}

// Works from the constant ranges alone, so it needs no built table. Gives -1 for an id in no
// range, such as 192, the last file of the catalogue.
int autoscene_part_group(int32_t id) {
    for (int g = 0; g < AUTOSCENE_PART_GROUPS; ++g)
        for (int r = 0; r < kGroups[g].count; ++r)
            if (id >= kGroups[g].ranges[r].first && id <= kGroups[g].ranges[r].last) return g;
    return -1;
}

// The row returned lies in the static table, so it stays valid and shows routines installed later.
// An id without a row gives null, and so does 0, because the walk stops at the end row before
// comparing it.
const AutoScenePart* autoscene_find_part(int32_t id) {
    if (!g_built) build();
    for (const AutoScenePart* p = g_rows; p->scene_id != 0; ++p)
        if (p->scene_id == id) return p;
    return nullptr;
}

// Replaces all four routines in every row of the group, the default hide and show included. A
// group that still has to keep the field objects out of view must therefore do so in its own init
// and exit. Null routines are stored as given.
void autoscene_install_part_group(int group, AsRoutine init, AsRoutine exec, AsRoutine draw, AsRoutine exit) {
    if (group < 0 || group >= AUTOSCENE_PART_GROUPS) return;
    // Without the table the walk would stop at once on a zero id, and the later build would leave
    // the group with its defaults.
    if (!g_built) build();
    for (AutoScenePart* p = g_rows; p->scene_id != 0; ++p)
        if (autoscene_part_group(p->scene_id) == group) {
            p->init = init;
            p->exec = exec;
            p->draw = draw;
            p->exit = exit;
        }
}
