// The main mode-select screen's demo art.
#include "screens/modeselect/ms_art.h"

#include <string>

#include "ui2d/spr.h"

namespace {

constexpr uint32_t kBadgeFirst = 0x8B, kBadgeLast = 0x92;
const uint32_t kBadgeColours[8] = {0xFFFF8000u, 0xFF00C0FFu, 0xFF80FF00u, 0xFFFF00C0u,
                                   0xFFFFFF00u, 0xFF00FF80u, 0xFFC000FFu, 0xFFFFFFFFu};
const char* const kBlack[8] = {"m_btn_cpu_black",   "m_btn_zenkoku_black", "m_btn_zenkoku_2_black", "m_btn_cust_black",
                               "m_btn_event_black", "m_btn_clan_black",    "m_btn_coop_black",      "btn_sp_black"};
const char* const kRegions[8] = {"t_m_cpu",   "t_m_zenkoku", "t_m_zenkoku_2", "t_m_custom",
                                 "t_m_event", "t_m_clan",    "t_m_coop",      "t_m_sp"};
enum Pic { P_BLACK, P_PLATE, P_UP1, P_UP2, P_NODE, P_REGION };  // nodes show a clear cell; regions have none

AetWLayer rect(const std::string& name, int pic, const MsArtRect& r) { return aet_w_rect(name, pic, r.x, r.y, r.w, r.h); }

}  // namespace

uint32_t ms_art_badge_colour(uint32_t id) {
    const uint32_t i = id & 0xFFFF;
    return i >= kBadgeFirst && i <= kBadgeLast ? kBadgeColours[i - kBadgeFirst] : 0;
}

MsArtRect ms_art_entry_rect(int e) {
    const int c = (e / 4) & 1, r = e % 4;
    return {float(8 + 156 * c), float(40 + 48 * r), 150, 40};
}

MsArtRect ms_art_badge_rect(int object) {
    switch (object) {
    case 37: return {60, 44, 100, 24};   // over the national battle's entry (1)
    case 40: return {60, 92, 100, 24};   // the second national battle (2)
    case 48: return {216, 44, 100, 24};  // the event (4)
    case 58: return {216, 140, 100, 24}; // the co-operative battle (6)
    default: return {216, 166, 60, 10};  // 59: the shard badge
    }
}

std::vector<AetWScene> ms_art_layout_bank() {
    AetWSceneBuilder b({{0, "st"}, {10, "loop_st"}, {40, "loop_end"}, {50, "end"}});
    for (int e = 0; e < 8; ++e) {
        b.comp(kBlack[e], {rect("black", P_BLACK, ms_art_entry_rect(e))});
        b.region(rect(kRegions[e], P_REGION, ms_art_entry_rect(e)));
    }
    b.comp("m_btn_zenkoku_1_black", {rect("black", P_BLACK, ms_art_entry_rect(1))});
    struct Badge {
        int object;
        const char* comp;
        const char* node;
    } const badges[] = {{37, "bonus_zen1", "zen1_up_DM"}, {40, "bonus_zen2", "zen2_up_DM"},
                        {48, "bonus_eve", "eve_up_DM"},   {58, "bonus_uni", "uni_up_DM"}};
    for (const Badge& g : badges) {
        const MsArtRect r = ms_art_badge_rect(g.object);
        b.comp(g.comp, {aet_w_rect(g.node, P_NODE, r.x + 4, r.y + 4, 16, 16), aet_w_rect("icon_up1", P_UP1, r.x + r.w - 12, r.y, 12, 12),
                        aet_w_rect("icon_up2", P_UP2, r.x + r.w - 12, r.y + 12, 12, 12), rect("plate", P_PLATE, r)});
    }
    const MsArtRect shard = ms_art_badge_rect(59);
    b.comp("up_uni", {rect("shard_info", P_UP1, shard)});
    b.region(aet_w_rect("t_m_end", P_REGION, 270, 212, 44, 24));
        AetWScene menu = b.done("menu", {{16, 16, 1, {"ms_black"}}, {16, 16, 1, {"ms_badge_plate"}},
                                     {16, 16, 1, {"ms_up1"}}, {16, 16, 1, {"ms_up2"}}, {16, 16, 1, {"ms_clear"}}, {16, 16, 1, {}}});
    AetWScene pad;
    pad.name = "unused_0";
    pad.comps = {AetWComp{}};
    return {pad, menu};
}

SprWriteBank ms_art_sprite_bank() {
    SprWriteBank bank;
    std::vector<const char*> names = {"ms_black", "ms_badge_plate", "ms_up1", "ms_up2", "ms_clear"};
    static const char* const kBadgeNames[8] = {"ms_badge_8b", "ms_badge_8c", "ms_badge_8d", "ms_badge_8e",
                                               "ms_badge_8f", "ms_badge_90", "ms_badge_91", "ms_badge_92"};
    for (const char* n : kBadgeNames) names.push_back(n);
    static const uint32_t kColours[5] = {MS_ART_BLACK, MS_ART_BADGE_PLATE, MS_ART_UP1, MS_ART_UP2, 0};
    spr_w_add_cells(bank, "ms_cells", names, [](int c, uint32_t, uint32_t) {
        return c < 5 ? kColours[c] : kBadgeColours[c - 5];
    });
    // The badge sprites at their ids' indexes (the cells stay at 0..12 too).
    bank.sprites.resize(kBadgeLast + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
    for (uint32_t i = kBadgeFirst; i <= kBadgeLast; ++i) {
        SprWriteSprite s = bank.sprites[5 + (i - kBadgeFirst)];
        s.name.clear();
        bank.sprites[i] = s;
    }
    return bank;
}
