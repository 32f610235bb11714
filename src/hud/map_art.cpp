// The map's demo art: flat shapes in a few colours, so a drawn frame can be checked by
// its pixels.
#include "hud/map_art.h"

#include <cmath>
#include <string>

#include "ui2d/spr.h"

namespace {
constexpr uint32_t kTexW = 256, kTexH = 128;

enum Shape { DISC, SQUARE, RING, TRIANGLE, CROSS, DIAMOND };

struct Cell {
    uint32_t colour;
    Shape shape;
};
// One 16x16 cell per entry, left to right, top to bottom.
const Cell kCells[] = {
    {MAP_ART_ALLY, DISC},          {0xFF80B0FFu, DISC},          {MAP_ART_ENEMY, DISC},     {0xFFFF9000u, DISC},
    {0xFF607090u, DISC},           {0xFF801818u, DISC},          {0xFFA0A060u, DISC},       {0xFFFFFFFFu, DISC},
    {0xFF909090u, SQUARE},         {0xFFFFFFFFu, TRIANGLE},      {0xFFFF5000u, DISC},       {0xFFA040C0u, SQUARE},
    {0xFF000000u, CROSS},          {MAP_ART_MACHINE_OWN, SQUARE}, {MAP_ART_MACHINE_OTHER, SQUARE},
    {MAP_ART_MACHINE_NEUTRAL, SQUARE},
    {MAP_ART_MACHINE_OWN, RING},   {MAP_ART_MACHINE_OTHER, RING}, {0xFF00C0C0u, DIAMOND},   {0xFFC000C0u, DIAMOND},
    {0xFF00C000u, DIAMOND},        {MAP_ART_ALLY, DIAMOND},      {MAP_ART_ENEMY, DIAMOND},  {MAP_ART_OWN, TRIANGLE},
    {0xFFFFFFFFu, SQUARE},         {0xFFFFFFFFu, RING},          {0xFFA040C0u, DISC},       {0xFFFFFFFFu, RING},
    {0xFF808080u, SQUARE},
};
enum {
    C_ALLY, C_ALLY_BOT, C_ENEMY, C_ENEMY_SPECIAL, C_ALLY_DOWN, C_ENEMY_DOWN, C_OWN_DOWN, C_RANK, C_PLATE, C_VIEW,
    C_ZAKO_ALERT, C_ENEMY_OBJECT, C_DESTROYED, C_MACHINE_OWN, C_MACHINE_OTHER, C_MACHINE_NEUTRAL, C_RADAR_OWN,
    C_RADAR_OTHER, C_FIELD_OWN, C_FIELD_OTHER, C_FIELD_NEUTRAL, C_ITEM_OWN, C_ITEM_OTHER, C_OWN_MARKER, C_CHAT,
    C_TRANSFER, C_BOSS, C_RING, C_NOISE, C_COUNT
};

bool inside(Shape s, float x, float y) {
    const float dx = x - 7.5f, dy = y - 7.5f;
    switch (s) {
    case DISC: return dx * dx + dy * dy <= 7.0f * 7.0f;
    case SQUARE: return std::fabs(dx) <= 6.0f && std::fabs(dy) <= 6.0f;
    case RING: {
        const float r = std::sqrt(dx * dx + dy * dy);
        return r <= 7.5f && r >= 5.0f;
    }
    case TRIANGLE: return y >= 1 && y <= 14 && std::fabs(dx) <= (y - 1) * 0.5f + 0.5f;
    case CROSS: return std::fabs(std::fabs(dx) - std::fabs(dy)) <= 1.5f && std::fabs(dx) <= 6;
    case DIAMOND: return std::fabs(dx) + std::fabs(dy) <= 6.0f;
    }
    return false;
}

void put(std::vector<uint32_t>& px, uint32_t w, int x, int y, uint32_t c) { px[size_t(y) * w + size_t(x)] = c; }

// Ids of the map's sprites in bank 2 and the cell each shows.
struct IconId {
    uint32_t id;
    int cell;
};
std::vector<IconId> icon_ids() {
    std::vector<IconId> v;
    auto add = [&v](std::initializer_list<uint32_t> ids, int cell) {
        for (uint32_t id : ids) v.push_back({id, cell});
    };
    add({0x20E3E, 0x20E41, 0x20E47, 0x20E49}, C_ALLY);
    add({0x20E3F, 0x20E42, 0x20E48, 0x20E4A}, C_ALLY_BOT);
    add({0x20E4D, 0x20E4F, 0x20E54, 0x20E55}, C_ENEMY);
    add({0x20F37}, C_ENEMY_SPECIAL);
    add({0x20F06}, C_ALLY_DOWN);
    add({0x20F57}, C_ENEMY_DOWN);
    add({0x20F24}, C_OWN_DOWN);
    add({0x20EC2, 0x20ED4}, C_RANK);
    for (uint32_t id = 0x20EBF; id <= 0x20ED3; ++id)
        if (id != 0x20EC2) add({id}, C_PLATE);
    add({0x20E7F}, C_VIEW);
    add({0x20F59}, C_ZAKO_ALERT);
    add({0x20F36, 0x20F1F, 0x20F3D, 0x20F20, 0x20F3E}, C_ENEMY_OBJECT);
    add({0x20F6B}, C_DESTROYED);
    add({0x20EFB, 0x20EF3, 0x20EF0, 0x20F0E, 0x20EEC, 0x20EF4, 0x20EF5}, C_MACHINE_OWN);
    add({0x20F4C, 0x20F44, 0x20F41, 0x20F60, 0x20F3B, 0x20F45, 0x20F46}, C_MACHINE_OTHER);
    add({0x20F66, 0x20F65, 0x20F63, 0x20F1B, 0x20F62, 0x20F12, 0x20F13}, C_MACHINE_NEUTRAL);
    add({0x20EFC}, C_RADAR_OWN);
    add({0x20F4D}, C_RADAR_OTHER);
    add({0x20EF2}, C_FIELD_OWN);
    add({0x20F43}, C_FIELD_OTHER);
    add({0x20F64}, C_FIELD_NEUTRAL);
    add({0x20EAF}, C_ITEM_OWN);
    add({0x20EB1}, C_ITEM_OTHER);
    return v;
}

SprWriteSprite cell_sprite(const std::string& name, int tex, int cell) {
    return {name, tex, float(16 * (cell % 16)), float(16 * (cell / 16)), 16, 16};
}
}  // namespace

void map_art_add_icons(SprWriteBank& bank) {
    std::vector<uint32_t> px(size_t(kTexW) * kTexH, 0);
    for (int c = 0; c < C_COUNT; ++c) {
        const int ox = 16 * (c % 16), oy = 16 * (c / 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (inside(kCells[c].shape, float(x), float(y))) put(px, kTexW, ox + x, oy + y, kCells[c].colour);
    }
    // The window frame: 64 x 64 with a 3-pixel border, at (192, 64).
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (x < 3 || y < 3 || x >= 61 || y >= 61) put(px, kTexW, 192 + x, 64 + y, MAP_ART_FRAME);
    // A band for the stage name: 64 x 16 at (0, 64).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 64; ++x) put(px, kTexW, x, 64 + y, 0xC0FFFFFFu);
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(kTexW, kTexH, px));
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("map_icons");

    auto place = [&bank](uint32_t id, const SprWriteSprite& s) {
        const size_t at = size_t(spr_id_index(id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        bank.sprites[at] = s;
    };
    char name[32];
    for (const IconId& i : icon_ids()) {
        std::snprintf(name, sizeof name, "map_%05X", unsigned(i.id));
        place(i.id, cell_sprite(name, tex, i.cell));
    }
    // Digit sets (counts, times, point and object identifiers) show the demo digits.
    int digit_tex = -1;
    for (size_t k = 0; k < bank.texture_names.size(); ++k)
        if (bank.texture_names[k] == "digits") digit_tex = int(k);
    if (digit_tex >= 0) {
        for (uint32_t first : {0x20EA2u, 0x20E8Eu, 0x20E98u, 0x2105Du, 0x21049u, 0x21053u, 0x20E58u, 0x20C59u})
            for (uint32_t d = 0; d < 10; ++d) {
                std::snprintf(name, sizeof name, "map_%05X", unsigned(first + d));
                place(first + d, {name, digit_tex, float(16 * d), 0, 16, 32});
            }
        for (uint32_t d = 0; d < 8; ++d) {
            std::snprintf(name, sizeof name, "map_%05X", unsigned(0x20C50 + d));
            place(0x20C50 + d, {name, digit_tex, float(16 * d), 0, 16, 32});
        }
    }
    // Pictures of the layout scene, at the end of the bank.
    const std::pair<const char*, int> pics[] = {{"map_own_marker", C_OWN_MARKER}, {"map_chat", C_CHAT},
                                                {"map_transfer", C_TRANSFER},    {"map_boss", C_BOSS},
                                                {"map_ring", C_RING},            {"map_noise", C_NOISE}};
    for (const auto& p : pics) bank.sprites.push_back(cell_sprite(p.first, tex, p.second));
    bank.sprites.push_back({"map_frame", tex, 192, 64, 64, 64});
    bank.sprites.push_back({"map_band", tex, 0, 64, 64, 16});
}

SprWriteBank map_art_stage_bank() {
    SprWriteBank bank;
    const uint32_t w = kMapArtSize, h = kMapArtSize + 32;
    std::vector<uint32_t> px(size_t(w) * h, 0);
    for (uint32_t y = 0; y < kMapArtSize; ++y)
        for (uint32_t x = 0; x < w; ++x)
            px[size_t(y) * w + x] = (x % 64 == 0 || y % 64 == 0) ? 0xFF406040u : MAP_ART_GROUND;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const float dx = float(x % 32) - 15.5f, dy = float(y) - 15.5f;
            if (dx * dx + dy * dy <= 15.0f * 15.0f)
                px[size_t(kMapArtSize + y) * w + x] = x < 32 ? MAP_ART_CORE0 : MAP_ART_CORE1;
        }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(w, h, px));
    bank.textures.push_back(t);
    bank.texture_names.push_back("map");
    bank.sprites.push_back({"map", 0, 0, 0, float(kMapArtSize), float(kMapArtSize)});
    bank.sprites.push_back({"core_0", 0, 0, float(kMapArtSize), 32, 32});
    bank.sprites.push_back({"core_1", 0, 32, float(kMapArtSize), 32, 32});
    return bank;
}

AetWScene map_art_layout_scene() {
    AetWScene s;
    s.name = "map";
    s.end = 60;
    s.width = s.height = 178;
    s.pictures = {{64, 64, 1, {"map_frame"}}, {16, 16, 1, {"map_noise"}},     {16, 16, 1, {"map_own_marker"}},
                  {16, 16, 1, {"map_chat"}},  {16, 16, 1, {"map_transfer"}},  {16, 16, 1, {"map_boss"}},
                  {16, 16, 1, {"map_ring"}},  {64, 16, 1, {"map_band"}}};
    enum { P_FRAME, P_NOISE, P_OWN, P_CHAT, P_TRANSFER, P_BOSS, P_RING, P_BAND };
    struct Row {
        const char* name;
        int picture;
        float scale;
        const char* node;  // the picture layer's name
        int markers;       // 0 none, 1 loop, 2 stop, 3 boss
    };
    const float fit = 178.0f / 64.0f;
    const Row rows[] = {
        {"waku_normal", P_FRAME, fit, "frame", 0},
        {"waku_special", P_FRAME, fit, "frame", 2},
        {"noise", P_NOISE, 178.0f / 16.0f, "noise", 1},
        {"alarm_overhead", P_RING, 4, "alarm", 1},
        {"obi_normal", P_BAND, 1, "normal_obi_DM.pic", 1},
        {"obi_special", P_BAND, 1, "band", 1},
        {"obi_special_search", P_BAND, 1, "band", 1},
        {"obi_rank", P_BAND, 1, "map_obi_DM", 1},
        {"waku_plant_bac", P_FRAME, fit, "frame", 1},
        {"waku_plant_domi", P_FRAME, fit, "frame", 1},
        {"waku_plant", P_FRAME, fit, "frame", 1},
        {"waku_plant_bac_title", P_BAND, 1, "title", 1},
        {"waku_plant_domi_title", P_BAND, 1, "title", 1},
        {"waku_plant_title", P_BAND, 1, "title", 1},
        {"waku_signal", P_FRAME, fit, "frame", 1},
        {"waku_signal_title", P_BAND, 1, "title", 1},
        {"transfer", P_TRANSFER, 1.5f, "transfer", 0},
        {"o_sol_ani", P_OWN, 1, "own", 0},
        {"b_chat", P_CHAT, 1, "chat", 0},
        {"boss_icon", P_BOSS, 1, "boss", 3},
        {"boss_icon2", P_BOSS, 1.25f, "boss", 3},
        {"b_radar", P_RING, 3, "range", 1},
    };
    AetWComp root;
    for (const Row& r : rows) {
        AetWLayer pic;
        pic.name = r.node;
        pic.item = r.picture;
        pic.keys.pos_x = pic.keys.pos_y = AetWTrack::constant(89);
        pic.keys.anchor_x = AetWTrack::constant(float(s.pictures[size_t(r.picture)].width) / 2);
        pic.keys.anchor_y = AetWTrack::constant(float(s.pictures[size_t(r.picture)].height) / 2);
        pic.keys.scale_x = pic.keys.scale_y = AetWTrack::constant(r.scale);
        AetWLayer comp;
        comp.name = r.name;
        comp.kind = 3;
        comp.item = int(s.comps.size());
        if (r.markers == 1) comp.markers = {{10, "loop_st"}, {50, "loop_end"}};
        if (r.markers == 2) comp.markers = {{30, "stop"}};
        if (r.markers == 3) comp.markers = {{10, "nomal"}, {20, "down"}, {30, "down1"}, {40, "down2"}, {50, "down_end"}};
        s.comps.push_back(AetWComp{{pic}});
        root.layers.push_back(comp);
    }
    s.comps.push_back(root);
    return s;
}

std::vector<AetWScene> map_art_layout_bank(std::vector<AetWScene> scenes) {
    while (scenes.size() < size_t(kMapArtLayoutScene)) {
        AetWScene pad;
        pad.name = "unused_" + std::to_string(scenes.size());
        pad.comps = {AetWComp{}};
        scenes.push_back(pad);
    }
    scenes.resize(size_t(kMapArtLayoutScene));
    scenes.push_back(map_art_layout_scene());
    return scenes;
}
