// The six set classes and the helpers the knowledge files share (bot/knowledge only).
#pragma once
#include <cstdint>
#include <vector>

#include "bot/knowledge/bot_knowledge_sets.h"

struct BotKnowledge;

// One team-mate or opponent.
struct BotKnowledgeDataPlayer {
    float awareness = 0.0f;
    float fade = 0.0f;
    int32_t word = 0;
    int32_t player = -1;
    int32_t state = 0;
    float position[3] = {};
    float life = 0.0f;
    float special = -1.0f;
    int32_t role = 0;
    int32_t request[8] = {};   // force, sender, value, distance (bits), time, x, y, z (bits)
    float attention = 0.0f;
    uint32_t lost = 0;
    int32_t counter = 0;
    uint32_t flags = 0;
    BotKnowledgeDataPlayer* next = nullptr;
    float score = 0.0f;        // the enemy set's urgency at the last update
};
enum : uint32_t {
    BKP_PERCEIVED = 1u << 0, BKP_IN_CONE = 1u << 1, BKP_SEEN = 1u << 2, BKP_FACE_995 = 1u << 3,
    BKP_FACE_94 = 1u << 4, BKP_FACE_707 = 1u << 5, BKP_INTRUDER_ALARM = 1u << 6, BKP_INTRUDER = 1u << 7,
    BKP_HEARD = 1u << 8, BKP_REPORTED = 1u << 9, BKP_DAMAGED = 1u << 10,
};

// The friend and enemy sets' common records and their entry form.
class BotKnowledgePlayers : public BotKnowledgeBase {
public:
    using BotKnowledgeBase::BotKnowledgeBase;
    static constexpr int kRecords = 12;
    bool init() override {
        clear();
        return true;
    }
    void clear() override;
    void release() override;   // drops the variables that point at the records
    const BotKnowEntry* records(int* count) const override {
        if (count) *count = filled;
        return pub;
    }

    BotKnowledgeDataPlayer rec[kRecords];
    int32_t filled = 0;
    BotKnowledgeDataPlayer* best_role[4] = {};
    BotKnowledgeDataPlayer* head_role[4] = {};
    BotKnowledgeDataPlayer* best = nullptr;
    BotKnowEntry pub[kRecords];
    void publish();
    const BotKnowEntry* entry_of(const BotKnowledgeDataPlayer* r) const {
        return r ? &pub[r - rec] : nullptr;
    }
    void append_role(BotKnowledgeDataPlayer* r);
};
class BotKnowledgeFriend : public BotKnowledgePlayers {
public:
    using BotKnowledgePlayers::BotKnowledgePlayers;
    void clear() override;
    void update(BotKnowledgeView& vars, BotNavi* navi) override;
    int32_t prev_mode = 0;
};
class BotKnowledgeEnemy : public BotKnowledgePlayers {
public:
    using BotKnowledgePlayers::BotKnowledgePlayers;
    void update(BotKnowledgeView& vars, BotNavi* navi) override;
};

// A danger or profit record of a pool.
struct BotKnowledgeDataPooled {
    float awareness = 0.0f;
    float fade = 0.0f;
    int32_t cell = -1;
    int32_t sub = 0;
    int32_t kind = 0;
    int32_t team = -1;
    int32_t key = -1;
    float position[3] = {};
    float radius = 0.0f;
    float penalty = 0.0f;
    float value = 0.0f;        // profit
    uint8_t flag = 0;          // profit
    BotKnowledgeDataPooled* prev = nullptr;
    BotKnowledgeDataPooled* next = nullptr;
};

// A fixed pool of records with an active and a free list.
class BotKnowledgePool : public BotKnowledgeBase {
public:
    using BotKnowledgeBase::BotKnowledgeBase;
    static constexpr int kPool = 72;
    bool init() override;
    void clear() override;
    void release() override;
    const BotKnowEntry* records(int* count) const override {
        if (count) *count = int(pub.size());
        return pub.data();
    }
    BotKnowledgeDataPooled* find(int kind, int sub, int32_t key) const;
    BotKnowledgeDataPooled* take();            // null when exhausted (logged once)
    BotKnowledgeDataPooled* find_or_take(int kind, int sub, int32_t key);
    // A danger seen now: `known` or a record of (kind, sub, key) taken for it, fully aware,
    // fading by `fade`, at the object's position and of its team; null when the pool is full.
    BotKnowledgeDataPooled* note(BotKnowledgeDataPooled* known, int kind, int sub, int32_t key, const float pos[3],
                                 int team, float fade);
    void drop(BotKnowledgeDataPooled* r);

    std::vector<BotKnowledgeDataPooled> pool;
    BotKnowledgeDataPooled* active = nullptr;
    BotKnowledgeDataPooled* free_list = nullptr;
    int32_t active_count = 0, free_count = 0;
    std::vector<BotKnowEntry> pub;
    bool exhausted_logged = false;
    virtual bool owns_entry(const void*) const { return false; }
};
class BotKnowledgeDanger : public BotKnowledgePool {
public:
    using BotKnowledgePool::BotKnowledgePool;
    void update(BotKnowledgeView& vars, BotNavi* navi) override;
};
class BotKnowledgeProfit : public BotKnowledgePool {
public:
    using BotKnowledgePool::BotKnowledgePool;
    void clear() override;
    void update(BotKnowledgeView& vars, BotNavi* navi) override;
    uint8_t near_flag = 0;
    float near_bot[3] = {}, near_vec[3] = {};
    std::vector<BotKnowEntry> single;   // entries of variables 35 and 37
    bool owns_entry(const void* e) const override {
        return !single.empty() && e >= static_cast<const void*>(single.data()) &&
               e < static_cast<const void*>(single.data() + single.size());
    }
};

// Navigation penalties of the danger item kinds (0..39).
float bot_danger_item_penalty(int item_kind);

struct BotKnowledgeDataTact {
    float value = 0.0f;
    float fade = 0.0f;
    int32_t id = 0;
    uint32_t flags = 0;
    float position[3] = {};
    float facing[3] = {};
    float exposure = 0.0f;
    float radius = 0.0f, sight = 0.0f;   // search points
    int32_t area_key = -1;
    uint8_t occupied = 0;
};

class BotKnowledgeTact : public BotKnowledgeBase {
public:
    using BotKnowledgeBase::BotKnowledgeBase;
    bool init() override;
    void clear() override;
    void release() override;
    void update(BotKnowledgeView& vars, BotNavi* navi) override;

    static constexpr int kListMax = 10;
    std::vector<BotKnowledgeDataTact> snipe, hide, search;
    int32_t snipe_count = 0, snipe_points = 0, hide_count = 0, hide_points = 0;
    int32_t search_published = 0, search_count = 0;
    bool search_sized = false;
    // What the condition variables point at (the view's entry form).
    std::vector<BotKnowEntry> snipe_pub, hide_pub, search_pub;
    bool overflow_logged = false;
};

struct BotKnowledgeDataVehicle {
    float awareness = 0.0f;
    float fade = 1e-4f;
    int32_t vclass = 0;
    int32_t occupancy = 0;
    float position[3] = {};
    float life = 0.0f;
    int32_t key = -1;
    int32_t owner = -1;
    BotKnowledgeDataVehicle* next = nullptr;
};

class BotKnowledgeVehicle : public BotKnowledgeBase {
public:
    using BotKnowledgeBase::BotKnowledgeBase;
    bool init() override;
    void clear() override;
    void release() override;
    void update(BotKnowledgeView& vars, BotNavi* navi) override;

    static constexpr int kClasses = 11;
    std::vector<BotKnowledgeDataVehicle> records;
    int32_t machine_count = 0;
    BotKnowledgeDataVehicle* nearest[kClasses] = {};
    BotKnowledgeDataVehicle* first[kClasses] = {};
    std::vector<BotKnowEntry> pub[3];   // classes 0, 5 and 1
    bool overflow_logged = false;
    void size_for_stage();
};

// The largest projection of an aware opponent record on the hide point's facing (0 at least).
float tact_hide_exposure(const BotKnowledgeDataTact& point, int count, const BotKnowEntry* opponents);

// Chat queues (bot_knowledge_chat.cpp).
void bot_chat_expire_all(BotKnowledge* k);
void bot_order_select(BotKnowledge* k, BotKnowledgeView& vars);
