// The per-stage placement lists of scene objects, compiled in like the stage file table,
// and the two operations that read them for the current stage.
#include "stage/scnobj_stage.h"

#include <cctype>
#include <string>
#include <vector>

#include "base/dbhd.h"
#include "base/log.h"
#include "model/colworld.h"
#include "model/scnobj.h"
#include "stage/scene.h"

namespace {

const OsoPlacement kEnd{};
std::vector<OsoHandle> g_made;  // instances made with the stage

// The demo stage: its test object made with the stage and kept hidden (it only shows that
// the list is walked), and the moving floor's record giving its draw value (the default).
const OsoPlacement kDemoStage[] = {
    {{2, 0, "OSOTEST_DEMO", -1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 0},
    {{0x2000, 0, "OSOCMN_ELEV_A", -1, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}, 16},
    kEnd,
};

const OsoPlacement* list_of(int stage) {
    if (stage == 0) return kDemoStage;
    return &kEnd;
}

}  // namespace

const OsoPlacement* oso_stage_placements(int stage) {
    if (stage < 0 || stage >= OSO_STAGES) return &kEnd;
    return list_of(stage);
}

void oso_create_stage_objects() {
    oso_destroy_stage_objects();
    for (const OsoPlacement* p = oso_stage_placements(scn_current_stage()); p->desc.name; ++p) {
        const uint32_t mode = p->desc.flags & 3;
        if (!mode) continue;
        OsoHandle h = oso_create_desc(p->desc);
        if (!h) {
            log_print(2, "stage scene object %s not created\n", p->desc.name);
            continue;
        }
        g_made.push_back(h);
        oso_restart_motion(h, 0);
        if (mode == 2)
            if (OsoNode* root = oso_get_node(0, oso_get_instance(h))) root->flags |= OSON_HIDDEN;
        if (ColBody** body = oso_get_collision_slot(h); body && *body) colbody_set_owner(body, 0x70000000u);
    }
}

void oso_destroy_stage_objects() {
    for (OsoHandle& h : g_made) oso_destroy(&h);  // a stale handle does nothing
    g_made.clear();
}

int32_t oso_stage_object_value(OsoObjectId id, bool* flag) {
    const char* name = oso_object_name(id);
    if (!name) return 0;
    std::string upper(name);
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (const OsoPlacement* p = oso_stage_placements(scn_current_stage()); p->desc.name; ++p) {
        if ((p->desc.flags & 3) || upper != p->desc.name) continue;
        if (flag) *flag = (p->desc.flags & 0x2000) != 0;
        return p->value;
    }
    return 0;
}
