// The six set classes and the helpers the knowledge files share (bot/knowledge only).
#pragma once
#include <cstdint>
#include <vector>

#include "bot/knowledge/bot_knowledge_sets.h"

struct BotKnowledge;

// Sets whose perception is not built yet: they keep the base fields and publish nothing.
class BotKnowledgeQuiet : public BotKnowledgeBase {
public:
    using BotKnowledgeBase::BotKnowledgeBase;
    bool init() override {
        clear();
        return true;
    }
    void clear() override { reset_base(); }
    void release() override {}
    void update(BotKnowledgeView&, BotNavi*) override {}
};
class BotKnowledgeFriend : public BotKnowledgeQuiet {
public:
    using BotKnowledgeQuiet::BotKnowledgeQuiet;
};
class BotKnowledgeEnemy : public BotKnowledgeQuiet {
public:
    using BotKnowledgeQuiet::BotKnowledgeQuiet;
};
class BotKnowledgeDanger : public BotKnowledgeQuiet {
public:
    using BotKnowledgeQuiet::BotKnowledgeQuiet;
};
class BotKnowledgeProfit : public BotKnowledgeQuiet {
public:
    using BotKnowledgeQuiet::BotKnowledgeQuiet;
};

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
