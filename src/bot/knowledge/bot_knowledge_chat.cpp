// Expiry of the chat queues and the choice of the message the bot acts on (the current
// order, condition variable 30), in a fixed priority order of message ids.
#include <iterator>
#include <vector>

#include "bot/bot_manager.h"
#include "bot/bot_runner.h"
#include "bot/bot_work.h"
#include "bot/knowledge/bot_knowledge_sets_internal.h"

namespace {

void add_range(std::vector<int>& l, int a, int b) {
    for (int i = a; i <= b; ++i) l.push_back(i);
}

// The ids an active order may be preempted by (74 is tried after them).
const std::vector<int>& preempt_list() {
    static const std::vector<int> l = [] {
        std::vector<int> v = {32, 38, 78, 71, 68, 69, 75, 76};
        add_range(v, 93, 102);
        add_range(v, 48, 57);
        add_range(v, 103, 112);
        add_range(v, 58, 67);
        for (int i : {83, 42, 87, 44}) v.push_back(i);
        add_range(v, 165, 169);
        add_range(v, 172, 176);
        add_range(v, 179, 188);
        add_range(v, 203, 212);
        for (int i : {177, 189, 190, 213, 214, 178}) v.push_back(i);
        return v;
    }();
    return l;
}

// The ids an idle bot takes, after 36, 37 and 39.
const std::vector<int>& main_list() {
    static const std::vector<int> l = [] {
        std::vector<int> v = {32, 38, 78, 71, 68, 69, 75, 76};
        add_range(v, 93, 102);
        add_range(v, 48, 57);
        add_range(v, 103, 112);
        add_range(v, 58, 67);
        for (int i : {83, 42, 87, 44, 89, 91}) v.push_back(i);
        add_range(v, 165, 169);
        add_range(v, 172, 176);
        add_range(v, 179, 188);
        add_range(v, 203, 212);
        v.push_back(177);
        return v;
    }();
    return l;
}

uint32_t g_now_override = 0;
bool g_use_override = false;

uint32_t now_frames() { return g_use_override ? g_now_override : bot_manager_tick(); }

// The bot core's acceptance of an order's sender position: every position is accepted
// until the core has its own test.
bool accept_sender(const BotWork*, const BotOrder&) { return true; }

}  // namespace

void bot_chat_set_clock(bool use, uint32_t now) {
    g_use_override = use;
    g_now_override = now;
}

void bot_chat_expire_all(BotKnowledge* k) {
    if (!k) return;
    const uint32_t now = now_frames();
    for (int w = 0; w < int(std::size(k->chat_live)); ++w) {
        for (uint64_t bits = k->chat_live[w]; bits; bits &= bits - 1) {
            const int key = w * 64 + __builtin_ctzll(bits);
            BotChatMessageQueue& q = k->queues[key];
            chat_queue_expire(&q, now);
            if (q.head == q.tail) k->chat_live[w] &= ~(uint64_t(1) << (key % 64));
        }
    }
}

void bot_order_select(BotKnowledge* k, BotKnowledgeView& v) {
    if (!k || !k->owner) return;
    const BotSelfState& body = k->owner->self;
    const uint32_t now = now_frames();
    // An empty queue's live bit is clear: most queues asked are answered without a call.
    auto pop = [k, now](BotOrder* out, int id) {
        return chat_queue_live(k, id) && chat_queue_pop_order(k, out, id, now);
    };
    uint32_t flags = 0;
    // The extra slot's arms kind: a sensor or charge to throw (23, 67), ammunition to hand
    // out (24); the calls for recon (39) and for ammunition (37) are heard only by those who
    // carry them, as the request check asks.
    const int extra = body.slot_arms_kinds[2];
    if (extra == 23 || extra == 67) flags |= 1;
    if (extra == 24) flags |= 2;
    const int ac = body.slot_arms_kinds[3];  // the support code: the special slot's arms kind
    if (ac == 31 || ac == 32 || ac == 51 || ac == 74 || ac == 76 || ac == 89 || ac == 107) flags |= 4;

    BotCondVar& order = v[BV_REQUEST];
    if (order.value == 0) {
        if (order.entry == &k->pending.request) {
            k->current = k->pending;
            order.value = 1;
            order.entry = &k->current.request;
        } else {
            order.entry = nullptr;
        }
    }
    // Active: a robot in the fight that the bot steers (the self state's controllable bit).
    if (!(body.status & BSELF_CONTROLLABLE)) {
        order.value = 0;
        order.entry = nullptr;
        return;
    }
    if (order.value == 1) {
        const int active = k->current.id;
        if (active == 36 || active == 37 || active == 39) return;
        if (((flags & 4) && pop(&k->pending, 36)) ||
            ((flags & 2) && pop(&k->pending, 37)) ||
            ((flags & 1) && pop(&k->pending, 39))) {
            order.value = 2;
            order.entry = &k->pending.request;
            return;
        }
        BotOrder scratch;
        bool popped = false;
        for (int id : preempt_list())
            if ((popped = pop(&scratch, id))) break;
        if (!popped) {
            // 74 counts only from the sender of the active order.
            BotChatMessageQueue& q = k->queues[74];
            if (chat_queue_live(k, 74) && q.head != q.tail) {
                chat_queue_expire(&q, now);
                if (q.head != q.tail && q.slot[q.head].sender == k->current.message.sender)
                    popped = pop(&scratch, 74);
            }
        }
        if (!popped) return;
        if (scratch.id == 42 || scratch.id == 74 || scratch.id == 83 || accept_sender(k->owner, scratch)) {
            k->current = scratch;
            order.value = 1;
            order.entry = &k->current.request;
        }
        return;
    }
    if (order.value != 0) return;   // a pending offer waits for the planner
    if (body.word36 == 3) return;   // battle-mode word 3: nothing is taken up
    bool got = ((flags & 4) && pop(&k->current, 36)) ||
               ((flags & 2) && pop(&k->current, 37)) ||
               ((flags & 1) && pop(&k->current, 39));
    for (int id : main_list())
        if (!got) got = pop(&k->current, id);
    for (int id : {189, 190, 213, 214, 178, 27, 74})
        if (!got) got = pop(&k->current, id);
    if (got) {
        order.value = 1;
        order.entry = &k->current.request;
    }
}
