// Layout-animation objects: binding a scene, the node tree and playback.
#include "ui2d/aet_obj.h"
#include "ui2d/aet_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "base/heap.h"
#include "base/log.h"
#include "core/frametiming.h"

namespace {

// The object's flags that a node's play record takes over in rewind_play. The at-end and finished
// bits are left out, so a rewound record starts unfinished.
constexpr uint32_t kPlayKept = AET_OBJ_HOLD | AET_OBJ_LOOP | AET_OBJ_BACKWARDS | AET_OBJ_PAUSED;

AetObj* live(AetObj** slot) { return slot ? *slot : nullptr; }
// Stricter than live(): the object must also carry the set-up flag. After aet_obj_stop has zeroed
// the flags, callers that go through here fail until the next set-up.
AetObj* set_up(AetObj** slot) {
    AetObj* o = live(slot);
    return o && (o->flags & AET_OBJ_SETUP) ? o : nullptr;
}

// The range bounds without markers: the selected layer's, else the scene's.
void base_range(const AetObj* o, float* start, float* end) {
    // The stored end is exclusive, so the last playable frame is one less: a layer from 0 to 60
    // gives the range 0 to 59.
    if (o->selected) {
        *start = o->selected->start;
        *end = o->selected->end - 1;
    } else if (o->scene) {
        *start = o->scene->start;
        *end = o->scene->end - 1;
    } else {
        *start = *end = 0;
    }
}

void rewind_play(const AetObj* o, AetPlay* p) {
    float s, e;
    base_range(o, &s, &e);
    p->start = p->seg_start ? p->seg_start->time : s;
    p->end = p->seg_end ? p->seg_end->time : e;
    p->head = (p->flags & AET_OBJ_BACKWARDS) ? p->end : p->start;
    p->flags = o->flags & kPlayKept;
}

void clear_markers(AetObj* o) {
    o->seg_start = o->seg_end = o->queued_start = o->queued_end = o->reset_start = o->reset_end = nullptr;
}

// A null name gives a null marker, which the rewind functions read as "use the base range for this
// bound". The lookup depends on o->selected, so the selection has to be settled before markers are
// asked for.
const AetMarker* marker(const AetObj* o, const char* name) {
    return name ? aet_find_marker(o->selected, o->layout_id, name) : nullptr;
}

// One step of a play head over [start, end]; returns the new flags bits 0x2/0x4.
// `take_queue` switches to a queued segment at a loop and rewinds.
template <class TakeQueue>
void step(float* head, float* start, float* end, uint32_t* flags, float delta, TakeQueue take_queue) {
    // Backwards play runs the head down at the same speed.
    *head += (*flags & AET_OBJ_BACKWARDS) ? -delta : delta;
    if (!(*flags & AET_OBJ_BACKWARDS)) {
        // Reaching the end exactly already counts as the end, even with a delta of zero. That is
        // how a head resting on its last frame gets its end bits back after the update has cleared
        // them.
        if (*head < *end) return;
        *flags |= AET_OBJ_AT_END;
        if (*flags & AET_OBJ_LOOP) {
            // The overshoot is measured before take_queue, because that call may change the range
            // behind these pointers. With 10 to 20, a head at 18 and a delta of 5, the head
            // reaches 23, is 3 over and lands on 13. The clamp keeps it inside a new range shorter
            // than the overshoot.
            const float over = *head - *end;
            take_queue();
            *head = std::min(*start + over, *end);
        } else {
            *flags |= AET_OBJ_AT_END | AET_OBJ_FINISHED;
            *head = *end;
        }
    } else {
        if (*head > *start) return;
        *flags |= AET_OBJ_AT_END;
        if (*flags & AET_OBJ_LOOP) {
            // Zero or negative here, so it is added to the end: over 10 to 20, a head at 12 moving
            // back by 5 reaches 7, is 3 under and lands on 17.
            const float under = *head - *start;
            take_queue();
            *head = std::max(*end + under, *start);
        } else {
            *flags |= AET_OBJ_AT_END | AET_OBJ_FINISHED;
            *head = *start;
        }
    }
}

// Layers of a composition from the last to the first; a nested composition's layers
// follow its node directly.
void build(const AetComp* c, AetNode* parent, AetNode* nodes, int32_t count, int32_t* at) {
    if (!c) return;
    AetNode* prev = nullptr;
    // The unsigned index is tested before it is decremented, so the loop ends after layer 0
    // without using a wrapped value. The test on *at keeps the walk inside the array if the count
    // was too small.
    for (uint32_t i = c->layer_count; i-- > 0 && *at < count;) {
        AetNode* n = &nodes[*at];
        // Indices run depth first. For layers A and B, where B nests C and D, the order is B, D,
        // C, A with indices 0 to 3.
        n->index = (*at)++;
        n->layer = &c->layers[i];
        n->parent = parent;
        if (prev)
            prev->next = n;
        else if (parent)
            parent->first_child = n;
        prev = n;
        // The recursion takes the slots right after n, and the next sibling comes after the whole
        // subtree. aet_node_set_visible relies on this to treat a subtree as one run of indices.
        if (n->layer->kind == AET_ITEM_COMP) build(n->layer->comp, n, nodes, count, at);
    }
}

// A node starts enabled only if its layer has the picture or the sound flag; otherwise its flags
// start at zero.
void setup_node(AetNode* n) {
    const AetLayer* l = n->layer;
    n->flags = (l->flags & (AET_LAYER_PICTURE | AET_LAYER_SOUND)) ? uint32_t(AET_NODE_ENABLED) : 0u;
    aet_parse_params(l->params, &n->params);
}

// Expects the old nodes to be freed already, since o->nodes is overwritten. Returns false only
// when the allocation fails.
bool build_nodes(AetObj* o) {
    const bool one = (o->flags & AET_OBJ_SELECTED_ONLY) && o->selected;
    // In the selected-only case the layer itself gets node 0, hence the extra one, and its nested
    // layers follow when it is a composition.
    int32_t count = one ? 1 + (o->selected->kind == AET_ITEM_COMP ? aet_count_layers(o->selected->comp, 0) : 0)
                        : aet_count_layers(o->root, 0);
    o->selected_found = nullptr;
    // A composition without layers is a valid set-up: the object simply has no nodes, and o->nodes
    // stays null.
    if (count <= 0) return true;
    o->nodes = static_cast<AetNode*>(mem_calloc_tagged(size_t(count), sizeof(AetNode), make_tag("AETN")));
    if (!o->nodes) return false;
    for (int32_t i = 0; i < count; ++i) new (&o->nodes[i]) AetNode{};
    o->node_count = count;
    int32_t at = 0;
    if (one) {
        AetNode* n = &o->nodes[at];
        n->layer = o->selected;
        n->index = at++;
        if (o->selected->kind == AET_ITEM_COMP) build(o->selected->comp, n, o->nodes, count, &at);
    } else {
        build(o->root, nullptr, o->nodes, count, &at);
    }
    // From here the count is the number of nodes actually built, so later walks do not meet
    // entries without a layer.
    o->node_count = at;
    o->callback_nodes = 0;  // fresh nodes carry no callback
    o->sound_nodes = 0;
    o->placed_marked = false;
    for (int32_t i = 0; i < at; ++i) {
        AetNode* n = &o->nodes[i];
        setup_node(n);
        if (n->layer->kind == AET_ITEM_SOUND) ++o->sound_nodes;
        // A layer's own parent link replaces the composition node that build() stored as parent.
        // It needs a pass of its own because the parent layer may sit later in the array. If that
        // layer has no node the composition node stays; first_child and next keep describing the
        // nesting either way.
        if (n->layer->parent)
            if (AetNode* p = aet_node_tree_for_comp(o->nodes, at, n->layer->parent)) n->parent = p;
    }
    return true;
}

void free_nodes(AetObj* o) {
    // The play records have to go first: they are reached through the array that is freed next.
    aet_obj_clear_nodes(o);
    mem_free(o->nodes);
    o->nodes = nullptr;
    o->node_count = 0;
    o->callback_nodes = 0;
    o->sound_nodes = 0;
    o->placed_marked = false;
    o->selected_found = nullptr;
}

// Null, or why the layout could not be bound.
const char* bind(AetObj* o) {
    // The caller must have set flags, layout_id, selected and the segment markers, and freed the
    // old nodes, because the steps below read them. A returned text means failure, and the caller
    // then puts the object into its finished state.
    o->scene = aet_find_scene(o->layout_id);
    o->root = nullptr;
    if (o->scene) {
        if ((o->flags & AET_OBJ_SELECTED_ONLY) && o->selected)
            o->root = aet_comp_of_layer(o->scene, o->selected);
        else
            o->root = aet_root_comp(o->scene);
    }
    if (!o->scene || !o->root) {
        // The upper sixteen bits of a layout id select the bank: 0x00120003 asks about bank 0x12.
        const char* why = o->scene                                  ? "its scene has no such composition"
                          : aet_bank_refs(int(o->layout_id >> 16)) ? "its bank has no such scene"
                                                                     : "its bank is not loaded";
        o->scene = nullptr;
        o->root = nullptr;
        return why;
    }
    // Must come after the scene is found, since without markers or a selected layer the range is
    // taken from it.
    aet_obj_rewind(o);
    o->rate = o->scene->rate;
    o->width = o->scene->width;
    o->height = o->scene->height;
    o->rate_factor = 1;
    if (!build_nodes(o)) return "no room for its nodes";
    // Neutral values; aet_obj_setup overwrites speed and opacity with those of its request
    // afterwards.
    o->speed = 1;
    o->opacity = 1;
    o->target = 0;
    return nullptr;
}

AetNode* find_node(AetObj* o, const char* name) {
    if (!name || !o->nodes) return nullptr;
    // With a selection the name is resolved to a layer first and then to that layer's node, so a
    // layer of the same name elsewhere in the tree is not picked up by mistake. The result is null
    // if the layer has no node in this object.
    if (o->selected) {
        const AetLayer* l = aet_layer_find(o->selected, name);
        return l ? aet_node_tree_for_comp(o->nodes, o->node_count, l) : nullptr;
    }
    return aet_node_tree_find(o->nodes, o->node_count, name);
}

// Gives a node its own clock on first use. The record starts rewound, not at the object's current
// head, and stays until aet_obj_clear_nodes or the next set-up frees it. Null means there was no
// memory.
AetPlay* node_play(AetObj* o, AetNode* n) {
    if (!n->play) {
        n->play = static_cast<AetPlay*>(mem_calloc_tagged(1, sizeof(AetPlay), make_tag("AETP")));
        if (!n->play) return nullptr;
        n->play->speed = 1;
        // aet_obj_update walks the nodes only while this is above zero, so a record that was not
        // counted would never advance.
        ++o->play_count;
        rewind_play(o, n->play);
    }
    return n->play;
}

}  // namespace

AetNode* aet_obj_find_node(AetObj* o, const char* name) { return o ? find_node(o, name) : nullptr; }

void aet_setup_init(AetSetup* s) {
    *s = AetSetup{};
    // Scale, speed and opacity are factors, so their neutral value is 1 and not 0.
    s->scale[0] = s->scale[1] = s->scale[2] = 1;
    s->speed = s->opacity = 1;
    s->priority = 7;
}

AetObj* aet_obj_create() {
    void* p = mem_calloc_tagged(1, sizeof(AetObj), make_tag("AETO"));
    return p ? new (p) AetObj{} : nullptr;
}

void aet_obj_free(AetObj* o) {
    if (!o) return;
    // The node array and its play records are the object's too (freeing only the object
    // lost them: a battle's capture gauge leaked its layouts' nodes at every battle's end).
    free_nodes(o);
    mem_free(o->sounds);
    mem_free(o);
}

// Despite the name the nodes stay; what goes is their play records, and with them any separate
// pause, loop or segment of a node.
void aet_obj_clear_nodes(AetObj* o) {
    if (!o || !o->nodes) return;
    for (int32_t i = 0; i < o->node_count; ++i) {
        mem_free(o->nodes[i].play);
        o->nodes[i].play = nullptr;
    }
    o->play_count = 0;
}

// Frees the object and empties the slot, so the same slot can be set up again. aet_obj_free alone
// leaves the caller's pointer dangling.
void aet_obj_release(AetObj** slot) {
    AetObj* o = live(slot);
    if (!o) return;
    free_nodes(o);
    aet_obj_free(o);
    *slot = nullptr;
}

// An object already in the slot is reused, not replaced, so pointers to it survive a new set-up
// while its nodes do not.
bool aet_obj_ensure(AetObj** slot) {
    if (!slot) return false;
    if (!*slot) *slot = aet_obj_create();
    return *slot != nullptr;
}

// A composition the layout does not hold: the object is finished and draws nothing, as a
// layout that does not resolve (drawing the whole scene in its place would show every other
// composition of the layout at once).
// A screen asks again every frame: each layout and name is logged once, then at every
// power-of-ten count.
static void log_missing_comp(uint32_t layout, const char* name) {
    struct Seen {
        uint32_t layout;
        // Names are kept and compared by their first 31 characters, so longer names that agree
        // that far share one count.
        char name[32];
        uint32_t count;
    };
    static Seen seen[64];
    static int used = 0;
    Seen* s = nullptr;
    for (int i = 0; i < used && !s; ++i)
        if (seen[i].layout == layout && std::strncmp(seen[i].name, name, sizeof seen[i].name - 1) == 0) s = &seen[i];
    if (!s && used < 64) {
        s = &seen[used++];
        s->layout = layout;
        std::strncpy(s->name, name, sizeof s->name - 1);
        s->name[sizeof s->name - 1] = 0;
        s->count = 0;
    }
    static uint32_t others = 0;  // names beyond the table share one count
    const uint32_t n = s ? ++s->count : ++others;
    bool decade = n == 1;
    // True for 10, 100, 1000 and so on. The 64-bit counter matters: after 1000000000 the next step
    // no longer fits in 32 bits and would wrap instead of ending the loop.
    for (uint64_t d = 10; d <= n && !decade; d *= 10) decade = n == d;
    if (!decade) return;
    if (n == 1)
        log_print(3, "aet : layout %08X has no composition \"%s\"\n", unsigned(layout), name);
    else
        log_print(3, "aet : layout %08X has no composition \"%s\" (%u times)\n", unsigned(layout), name, unsigned(n));
}

// A screen or the HUD asks again every frame (headless, or before the art's bank is loaded):
// each layout is named once until the banks change, then the asks are quiet.
static void log_failed_setup(uint32_t layout, const char* why) {
    static uint32_t failed[256];
    static int used = 0;
    static uint32_t banks = 0;
    static bool more_told = false;
    // A change of banks may make a failed layout resolvable, so the list is emptied and a layout
    // that still fails is named once more.
    if (banks != aet_banks_changes()) {
        banks = aet_banks_changes();
        used = 0;
        more_told = false;
    }
    for (int i = 0; i < used; ++i)
        if (failed[i] == layout) return;
    if (used < 256) {
        failed[used++] = layout;
        log_print(3, "aet : layout %08X could not be set up (%s)\n", unsigned(layout), why);
    } else if (!more_told) {
        more_told = true;
        log_print(3, "aet : layout %08X and further layouts could not be set up (not named)\n", unsigned(layout));
    }
}

// Returns false so that callers can pass it straight on. Clearing the scene makes aet_obj_update
// return early, which keeps the finished bits set below; otherwise the next update would clear
// them.
static bool fail_missing_comp(AetObj* o, const char* name) {
    log_missing_comp(o->layout_id, name ? name : "");
    free_nodes(o);
    o->scene = nullptr;
    o->root = nullptr;
    o->selected = nullptr;
    o->failed = true;
    o->flags |= AET_OBJ_AT_END | AET_OBJ_FINISHED;
    return false;
}

bool aet_obj_setup(const AetSetup* s, AetObj** slot) {
    if (!s || !aet_obj_ensure(slot)) return false;
    AetObj* o = *slot;
    // The old flags are dropped as a whole, so a pause or loop from earlier use does not carry
    // over. The selected-only bit is needed already here because bind() chooses the root
    // composition and the nodes by it.
    o->flags = (s->flags & AET_OBJ_SELECTED_ONLY) | AET_OBJ_SETUP | AET_OBJ_VISIBLE;
    o->layout_id = s->layout_id;
    o->selected = s->selected;
    clear_markers(o);
    o->seg_start = s->seg_start;
    o->seg_end = s->seg_end;
    free_nodes(o);
    o->failed = false;
    if (const char* why = bind(o)) {
        // A screen waiting for the end of this object must not wait for ever: the object
        // is finished and draws nothing.
        log_failed_setup(s->layout_id, why);
        free_nodes(o);
        o->failed = true;
        o->flags |= AET_OBJ_AT_END | AET_OBJ_FINISHED;
        return false;
    }
    // The mask lets bit 0x8 and the bits from 0x1000 up through: a request of 0x100F adds 0x1008.
    // The hold bit makes the first update advance by nothing, so play begins on the first frame
    // whatever the frame time was.
    o->flags |= (s->flags & ~uint32_t(0xFF7)) | AET_OBJ_HOLD;
    std::copy_n(s->pos, 3, o->pos);
    std::copy_n(s->rot, 3, o->rot);
    std::copy_n(s->anchor, 3, o->anchor);
    std::copy_n(s->scale, 3, o->scale);
    // Has to follow bind(), which sets speed and opacity back to 1.
    o->speed = s->speed;
    o->opacity = s->opacity;
    o->priority = s->priority;
    return true;
}

bool aet_obj_setup_id(AetObj** slot, uint32_t id, float priority) {
    AetSetup s;
    aet_setup_init(&s);
    s.layout_id = id;
    s.priority = priority;
    return aet_obj_setup(&s, slot);
}
bool aet_obj_setup_id_default(AetObj** slot, uint32_t id) { return aet_obj_setup_id(slot, id, 7); }

// Sets up a layout and narrows play to one named composition; a null name keeps the whole scene.
// An unknown name leaves the object in the slot, finished and without nodes.
bool aet_obj_setup_comp(uint32_t id, uint32_t flags, AetObj** slot, const char* name, float priority) {
    AetSetup s;
    aet_setup_init(&s);
    s.layout_id = id;
    s.flags = flags;
    s.priority = priority;
    // For a selected-only object the layer must be known before the set-up, since the nodes are
    // built for it alone.
    if ((flags & AET_OBJ_SELECTED_ONLY) && name) s.selected = aet_find_comp_layer(id, name);
    if (!aet_obj_setup(&s, slot)) return false;
    AetObj* o = *slot;
    if (name) {
        o->selected = aet_find_comp(o->root, name);
        if (!o->selected) return fail_missing_comp(o, name);
    }
    o->seg_start = o->seg_end = o->queued_start = o->queued_end = nullptr;
    // The rewind inside bind() ran before this selection and before the requested flags were set,
    // so range and head are worked out again.
    aet_obj_rewind(o);
    return true;
}

bool aet_obj_setup_segment(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                           const char* end, float priority) {
    // The order matters: the marker names are looked up in the composition that the first call
    // selects. If that call fails, the segment is not touched.
    return aet_obj_setup_comp(id, flags, slot, name, priority) && aet_obj_set_segment(slot, start, end);
}

bool aet_obj_setup_segment_loop(uint32_t id, uint32_t flags, AetObj** slot, const char* name, const char* start,
                                const char* end, const char* queued_start, const char* queued_end, float priority) {
    return aet_obj_setup_comp(id, flags, slot, name, priority) &&
           aet_obj_set_segment_loop(slot, start, end, queued_start, queued_end);
}

// Switches the composition of an object already set up, without rebuilding its nodes. A null name
// returns to the range of the whole scene; an unknown one ends the object through
// fail_missing_comp.
bool aet_obj_set_comp(AetObj** slot, const char* name) {
    AetObj* o = set_up(slot);
    if (!o) return false;
    o->selected = name ? aet_find_comp(o->root, name) : nullptr;
    if (name && !o->selected) return fail_missing_comp(o, name);
    // The markers go before the rewind, which would otherwise prefer their times to the new
    // composition's range.
    o->seg_start = o->seg_end = o->queued_start = o->queued_end = nullptr;
    aet_obj_rewind(o);
    return true;
}

// Takes three pairs of markers: the first plays now, the queued pair takes over at the next loop,
// and the reset pair waits for aet_obj_reset_segment. The queued pair is taken only while the loop
// flag is set. With 0 to 20 now and 20 to 60 queued, a head reaching 21.5 carries 1.5 over and
// goes on at 21.5.
bool aet_obj_set_segment_loop2(AetObj** slot, const char* start, const char* end, const char* queued_start,
                               const char* queued_end, const char* reset_start, const char* reset_end) {
    AetObj* o = set_up(slot);
    if (!o) return false;
    clear_markers(o);
    o->seg_start = marker(o, start);
    o->seg_end = marker(o, end);
    o->queued_start = marker(o, queued_start);
    o->queued_end = marker(o, queued_end);
    o->reset_start = marker(o, reset_start);
    o->reset_end = marker(o, reset_end);
    aet_obj_rewind(o);
    return true;
}

bool aet_obj_set_segment_loop(AetObj** slot, const char* start, const char* end, const char* queued_start,
                              const char* queued_end) {
    return aet_obj_set_segment_loop2(slot, start, end, queued_start, queued_end, nullptr, nullptr);
}

// Plays the segment once: without the loop flag the object becomes finished at the end and stays
// on the last frame.
bool aet_obj_play_out(AetObj** slot, const char* start, const char* end) {
    if (!aet_obj_set_segment_loop(slot, start, end, nullptr, nullptr)) return false;
    (*slot)->flags &= ~uint32_t(AET_OBJ_LOOP);
    return true;
}

// Plays start to end once, then repeats the loop pair, because the queue is emptied when it is
// taken. With both loop names null, the first segment itself repeats.
bool aet_obj_play_loop(AetObj** slot, const char* start, const char* end, const char* loop_start, const char* loop_end) {
    if (!aet_obj_set_segment_loop(slot, start, end, loop_start, loop_end)) return false;
    (*slot)->flags |= uint32_t(AET_OBJ_LOOP);
    return true;
}

// Leaves the loop flag as it is, unlike aet_obj_play_out and aet_obj_play_loop.
bool aet_obj_set_segment(AetObj** slot, const char* start, const char* end) {
    return aet_obj_set_segment_loop(slot, start, end, nullptr, nullptr);
}

bool aet_obj_clear_segment(AetObj** slot) {
    AetObj* o = set_up(slot);
    if (!o) return false;
    clear_markers(o);
    aet_obj_rewind(o);
    return true;
}

// Leaves a loop at once, without waiting for its end, and plays the reset segment a single time.
// The reset markers are used up, so a second call plays the base range.
bool aet_obj_reset_segment(AetObj** slot) {
    AetObj* o = set_up(slot);
    if (!o) return false;
    o->flags &= ~uint32_t(AET_OBJ_LOOP);
    o->seg_start = o->reset_start;
    o->seg_end = o->reset_end;
    o->queued_start = o->queued_end = o->reset_start = o->reset_end = nullptr;
    aet_obj_rewind(o);
    return true;
}

// Works out the range from the markers, or from the base range where one is null, and puts the
// head at the end that play starts from. Nodes with their own play record keep their heads.
void aet_obj_rewind(AetObj* o) {
    if (!o) return;
    float s, e;
    base_range(o, &s, &e);
    o->start = o->seg_start ? o->seg_start->time : s;
    o->end = o->seg_end ? o->seg_end->time : e;
    o->head = (o->flags & AET_OBJ_BACKWARDS) ? o->end : o->start;
    o->flags &= ~uint32_t(AET_OBJ_AT_END | AET_OBJ_FINISHED);
    // An ordinary loop does not come through here, only one that takes a queued segment, so the
    // sound marks stay set across plain repeats.
    for (int32_t i = 0; i < o->node_count; ++i) o->nodes[i].flags &= ~uint32_t(AET_NODE_SOUND_DONE);
}

bool aet_obj_restart(AetObj** slot) {
    AetObj* o = set_up(slot);
    if (!o) return false;
    o->flags &= ~uint32_t(AET_OBJ_AT_END | AET_OBJ_FINISHED);
    // Frames before zero are skipped: a range of -5 to 30 restarts at 0. Range, markers and sound
    // marks are kept, unlike with aet_obj_rewind.
    o->head = std::min(std::max(o->start, 0.f), o->end);
    return true;
}

// Jumps to where play would have ended, which is the start of the range when running backwards,
// and hides the object.
bool aet_obj_finish(AetObj** slot) {
    AetObj* o = live(slot);
    if (!o) return false;
    o->head = (o->flags & AET_OBJ_BACKWARDS) ? o->start : o->end;
    o->flags = (o->flags | AET_OBJ_AT_END | AET_OBJ_FINISHED) & ~uint32_t(AET_OBJ_VISIBLE);
    return true;
}

bool aet_obj_set_frame(AetObj** slot, float frame) {
    AetObj* o = live(slot);
    if (!o) return false;
    o->head = std::max(o->start, std::min(frame, o->end));
    return true;
}

// A ratio of 0.25 over 10 to 50 gives frame 20. Ratios outside 0 to 1 are clamped by
// aet_obj_set_frame.
bool aet_obj_set_frame_ratio(AetObj** slot, float r) {
    AetObj* o = live(slot);
    return o && aet_obj_set_frame(slot, o->start + r * (o->end - o->start));
}

bool aet_obj_pause(AetObj** slot) {
    AetObj* o = live(slot);
    if (o) o->flags |= AET_OBJ_PAUSED;
    return o != nullptr;
}
bool aet_obj_resume(AetObj** slot) {
    AetObj* o = live(slot);
    if (o) o->flags &= ~uint32_t(AET_OBJ_PAUSED);
    return o != nullptr;
}
bool aet_obj_stop(AetObj** slot) {
    AetObj* o = live(slot);
    if (!o) return false;
    // No flags means not active, and updates skip the object until it is set up again. Its memory
    // and nodes are kept, which is why the callbacks on the nodes have to be cleared by hand
    // below.
    o->flags = 0;
    for (int32_t i = 0; i < o->node_count; ++i) {
        o->nodes[i].draw_cb = nullptr;
        o->nodes[i].draw_cb2 = nullptr;
    }
    o->callback_count = 0;
    o->callback_nodes = 0;
    o->placed_marked = false;
    return true;
}
// A finished object still counts as active, since the finished bit is itself a flag.
bool aet_obj_is_active(AetObj* const* slot) { return slot && *slot && (*slot)->flags != 0; }
// A missing object counts as finished, so code waiting for the end does not wait for ever. A
// stopped object has no flags and therefore reports neither active nor finished.
bool aet_obj_is_finished(AetObj* const* slot) { return !slot || !*slot || ((*slot)->flags & AET_OBJ_FINISHED); }
bool aet_obj_set_alpha(AetObj** slot, float a) {
    AetObj* o = live(slot);
    if (o) o->opacity = std::max(0.f, std::min(a, 1.f));
    return o != nullptr;
}
bool aet_obj_set_visible(AetObj** slot, bool on) {
    AetObj* o = live(slot);
    if (!o) return false;
    o->flags = on ? o->flags | AET_OBJ_VISIBLE : o->flags & ~uint32_t(AET_OBJ_VISIBLE);
    return true;
}
bool aet_obj_set_pos(AetObj** slot, float x, float y, float z) {
    AetObj* o = live(slot);
    if (!o) return false;
    o->pos[0] = x;
    o->pos[1] = y;
    o->pos[2] = z;
    return true;
}

bool aet_obj_set_pos_vec(AetObj** slot, const float xyz[3]) {
    return xyz && aet_obj_set_pos(slot, xyz[0], xyz[1], xyz[2]);
}

bool aet_obj_get_params(AetParam* out, AetObj** slot) {
    AetObj* o = live(slot);
    if (!o || !out) return false;
    *out = AetParam{};
    out->obj = o;
    // The low twelve bits are play state and are not handed out: 0x5123 is reported as 0x5000.
    out->flags = o->flags & ~uint32_t(0xFFF);
    out->layout_id = o->layout_id;
    std::copy_n(o->pos, 3, out->pos);
    std::copy_n(o->rot, 3, out->rot);
    std::copy_n(o->anchor, 3, out->anchor);
    std::copy_n(o->scale, 3, out->scale);
    out->speed = o->speed;
    out->opacity = o->opacity;
    out->selected = o->selected;
    out->seg_start = o->seg_start;
    out->seg_end = o->seg_end;
    out->priority = o->priority;
    out->head = o->head;
    out->start = o->start;
    out->end = o->end;
    out->rate = o->rate;
    return true;
}

// The counterpart of aet_obj_get_params, but not a full mirror: layout, selection, markers, range
// and rate are not taken back, and the head is stored without clamping.
bool aet_obj_set_params(const AetParam* in, AetObj** slot) {
    AetObj* o = live(slot);
    if (!o || !in) return false;
    // The low twelve bits are the object's own play state.
    o->flags = (o->flags & 0xFFFu) | (in->flags & ~uint32_t(0xFFF));
    std::copy_n(in->pos, 3, o->pos);
    std::copy_n(in->rot, 3, o->rot);
    std::copy_n(in->anchor, 3, o->anchor);
    std::copy_n(in->scale, 3, o->scale);
    o->speed = in->speed;
    o->opacity = in->opacity;
    o->priority = in->priority;
    o->head = in->head;
    return true;
}

void aet_obj_update(AetObj* o) {
    // A failed set-up keeps its finished state; nothing plays.
    if (!o || !(o->flags & AET_OBJ_SETUP) || !o->scene) return;
    // Kept because the hold bit is cleared just below but still decides whether this update moves
    // anything.
    const uint32_t was = o->flags;
    o->flags &= ~uint32_t(AET_OBJ_AT_END | AET_OBJ_FINISHED | AET_OBJ_HOLD);
    const bool still = (was & AET_OBJ_HOLD) != 0;
    // Measured in frames: speed 2 with a rate factor of 1 and a frame time factor of 0.5 advances
    // by one frame. A delta of zero still goes through step(), which sets the end bits again for a
    // paused object resting on its end.
    const float delta = (still || (was & AET_OBJ_PAUSED)) ? 0 : o->speed * o->rate_factor * frame_time_factor();
    step(&o->head, &o->start, &o->end, &o->flags, delta, [o] {
        if (o->queued_start || o->queued_end) {
            o->seg_start = o->queued_start;
            o->seg_end = o->queued_end;
            o->queued_start = o->queued_end = nullptr;
            // Also clears the at-end bit that step() has just set, so the switch to a queued
            // segment is not reported as an end, while a plain loop is.
            aet_obj_rewind(o);
        }
    });
    // Most layouts' nodes play with their object: the walk over every node (a cache miss
    // each) only when some node has its own play record.
    for (int32_t i = 0; o->play_count > 0 && i < o->node_count; ++i) {
        AetPlay* p = o->nodes[i].play;
        if (!p) continue;
        p->flags &= ~uint32_t(AET_OBJ_AT_END | AET_OBJ_FINISHED | AET_OBJ_HOLD);
        // A node with its own record goes by its own speed and its own pause bit, not the
        // object's. The object's hold stops both for one update.
        const float d = (still || (p->flags & AET_OBJ_PAUSED)) ? 0 : p->speed * o->rate_factor * frame_time_factor();
        step(&p->head, &p->start, &p->end, &p->flags, d, [o, p] {
            if (p->queued_start || p->queued_end) {
                p->seg_start = p->queued_start;
                p->seg_end = p->queued_end;
                p->queued_start = p->queued_end = nullptr;
            }
            rewind_play(o, p);
        });
    }
}

// Compares layers by address. A composition nested more than once yields several nodes for the
// same layer, and the one with the lowest index is returned.
AetNode* aet_node_tree_for_comp(AetNode* nodes, int32_t count, const AetLayer* layer) {
    for (int32_t i = 0; nodes && i < count; ++i)
        if (nodes[i].layer == layer) return &nodes[i];
    return nullptr;
}

AetNode* aet_node_tree_find(AetNode* nodes, int32_t count, const char* name) {
    for (int32_t i = 0; nodes && name && i < count; ++i)
        if (nodes[i].layer->name && std::strcmp(nodes[i].layer->name, name) == 0) return &nodes[i];
    return nullptr;
}

bool aet_node_set_visible(const AetLayer* layer, bool on, AetObj** slot) {
    AetObj* o = live(slot);
    if (!o || !o->nodes) return false;
    int32_t from = 0, to = o->node_count;
    // A null layer means the whole object.
    if (layer) {
        AetNode* n = aet_node_tree_for_comp(o->nodes, o->node_count, layer);
        if (!n) return false;
        // The subtree is the node and the nodes built under it, which follow it directly.
        from = n->index;
        // A composition at index 3 with four layers under it covers indices 3 to 7, so the
        // exclusive bound is 8.
        to = from + 1 + (layer->kind == AET_ITEM_COMP ? aet_count_layers(layer->comp, 0) : 0);
        to = std::min(to, o->node_count);
    }
    for (int32_t i = from; i < to; ++i)
        o->nodes[i].flags = on ? o->nodes[i].flags & ~uint32_t(AET_NODE_HIDDEN) : o->nodes[i].flags | AET_NODE_HIDDEN;
    return true;
}

bool aet_node_set_visible_by_name(const char* name, AetObj** slot, bool on) {
    AetObj* o = live(slot);
    if (!o || !name) return false;
    AetNode* n = find_node(o, name);
    return n && aet_node_set_visible(n->layer, on, slot);
}

// Pausing gives the node its own play record if it had none, so it stops at the start of that
// record's range and not at the object's head. Resuming keeps the record, and the node goes on by
// its own clock.
bool aet_node_pause(AetObj** slot, const char* name) {
    AetObj* o = live(slot);
    AetNode* n = o ? find_node(o, name) : nullptr;
    AetPlay* p = n ? node_play(o, n) : nullptr;
    if (p) p->flags |= AET_OBJ_PAUSED;
    return p != nullptr;
}
bool aet_node_resume(AetObj** slot, const char* name) {
    AetObj* o = live(slot);
    AetNode* n = o ? find_node(o, name) : nullptr;
    AetPlay* p = n ? node_play(o, n) : nullptr;
    if (p) p->flags &= ~uint32_t(AET_OBJ_PAUSED);
    return p != nullptr;
}

// The markers are looked up through the object's selection, as for the object's own segments. The
// rewind replaces the record's flags with the object's, so a loop set for this node must be set
// after this call.
bool aet_node_set_segment(AetObj** slot, const char* name, const char* start, const char* end,
                          const char* queued_start, const char* queued_end) {
    AetObj* o = set_up(slot);
    AetNode* n = o ? find_node(o, name) : nullptr;
    AetPlay* p = n ? node_play(o, n) : nullptr;
    if (!p) return false;
    p->seg_start = marker(o, start);
    p->seg_end = marker(o, end);
    p->queued_start = marker(o, queued_start);
    p->queued_end = marker(o, queued_end);
    rewind_play(o, p);
    return true;
}

bool aet_node_set_range(AetObj** slot, const char* name, const char* start, const char* end) {
    return aet_node_set_segment(slot, name, start, end, nullptr, nullptr);
}

bool aet_node_set_frame(AetObj** slot, const char* name, float frame) {
    AetObj* o = live(slot);
    AetNode* n = o ? find_node(o, name) : nullptr;
    AetPlay* p = n ? node_play(o, n) : nullptr;
    if (!p) return false;
    // Clamped to the node's own range, which may differ from the object's.
    p->head = std::max(p->start, std::min(frame, p->end));
    return true;
}

bool aet_node_set_frame_ratio(AetObj** slot, const char* name, float r) {
    AetObj* o = live(slot);
    AetNode* n = o ? find_node(o, name) : nullptr;
    AetPlay* p = n ? node_play(o, n) : nullptr;
    return p && aet_node_set_frame(slot, name, p->start + r * (p->end - p->start));
}

// Changes only the loop bit of the node's record.
bool aet_node_set_flags(AetObj** slot, const char* name, bool loop) {
    AetObj* o = live(slot);
    AetNode* n = o ? find_node(o, name) : nullptr;
    AetPlay* p = n ? node_play(o, n) : nullptr;
    if (!p) return false;
    p->flags = loop ? p->flags | AET_OBJ_LOOP : p->flags & ~uint32_t(AET_OBJ_LOOP);
    return true;
}

// Turns a picture layer without any source image into a screen region, from its values at time 0.
// Any other layer gives false and leaves *out untouched. Only the layer's own transform is used,
// not that of a parent.
bool aet_region_from_layer(const AetLayer* l, AetRegion* out) {
    if (!l || !out || l->kind != AET_ITEM_PICTURE || !l->picture || l->picture->source_count != 0 || !l->keys)
        return false;
    const AetKeys& k = *l->keys;
    const float px = aet_track_eval(k.pos_x, 0), py = aet_track_eval(k.pos_y, 0);
    const float ax = aet_track_eval(k.anchor_x, 0), ay = aet_track_eval(k.anchor_y, 0);
    const float sx = aet_track_eval(k.scale_x, 0), sy = aet_track_eval(k.scale_y, 0);
    // The track holds degrees; the factor turns them into radians for the sine and cosine.
    const float rot = aet_track_eval(k.rot_z, 0) * 0.017453292f;
    const float c = std::cos(rot), s = std::sin(rot);
    // translate(pos) * rotate * scale * translate(-anchor): the corner's place on screen
    const float lx = -ax * sx, ly = -ay * sy;
    // Position (100, 50), anchor (10, 20) and scale 2 without rotation give the offset (-20, -40)
    // and the corner (80, 10). Turned by 90 degrees, the corner is (140, 30).
    const float x = px + c * lx - s * ly, y = py + s * lx + c * ly;
    const float w = float(l->picture->width) * sx, h = float(l->picture->height) * sy;
    *out = AetRegion{};
    if (l->name && std::strncmp(l->name, "t_circle_", 9) == 0) {
        out->kind = 1;
        out->v[0] = x + w / 2;
        out->v[1] = y + h / 2;
        // The radius is half the mean of width and height: 40 by 60 gives 25.
        out->v[2] = (w + h) / 4;
    } else {
        // Kind 0 holds the corner, the scaled size and the rotation in radians.
        out->kind = 0;
        out->v[0] = x;
        out->v[1] = y;
        out->v[2] = w;
        out->v[3] = h;
        out->v[4] = rot;
    }
    return true;
}
