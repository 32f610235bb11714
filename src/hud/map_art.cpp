// The map's demo art: flat shapes in a few colours, so a drawn frame can be checked by
// its pixels.
#include "hud/map_art.h"

#include <cmath>
#include <string>
#include <utility>

#include "render/spr.h"

namespace {
// Builds the map's sprite banks and layout scenes in memory, without any art files. Shapes are
// rasterised into cells of one texture, and sprites over these cells are put at the bank positions
// that the map's sprite ids ask for. The scenes reach the same art by name: their picture list
// names sprites that map_art_add_icons appends at the end of the bank. Each scene is a list of
// small compositions under a root that comes last, and map_art_layout_bank sets the finished
// scenes at their fixed indices. Bank and scenes must therefore be changed together.
constexpr uint32_t kTexW = 256, kTexH = 128;

// Shapes are tested per pixel by inside(), in the coordinates of one 16 x 16 cell.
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
    {MAP_ART_POINT_OWN, SQUARE},   {MAP_ART_POINT_OTHER, SQUARE}, {MAP_ART_POINT_NEUTRAL, SQUARE},
    {MAP_ART_OBJECTIVE_OWN, DIAMOND}, {MAP_ART_OBJECTIVE_OTHER, DIAMOND}, {MAP_ART_OBJECTIVE_NEUTRAL, DIAMOND},
    {MAP_ART_INFO_OWN, TRIANGLE},  {MAP_ART_INFO_OTHER, TRIANGLE}, {MAP_ART_INFO_NONE, TRIANGLE},
    {MAP_ART_STRIKE_OWN, CROSS},   {MAP_ART_STRIKE_OTHER, CROSS},
    {0xFF3080C0u, SQUARE},         {0xFFC03080u, SQUARE},        {0xFF80C030u, SQUARE},
    {MAP_ART_SENSOR_OWN, DISC},    {MAP_ART_SENSOR_OTHER, DISC},  {0xFFFFFF80u, DISC},       {0xFF80FFFFu, DIAMOND},
    {0xFFFFFFFFu, CROSS},          {0xFF202020u, CROSS},
    {MAP_ART_POINT_OWN, RING},     {MAP_ART_POINT_OTHER, RING},   {MAP_ART_STRIKE_CIRCLE, RING},
    {MAP_ART_SCOUTER, RING},       {0xFF00FF80u, TRIANGLE},
};
// These are indices into kCells, so both lists must keep the same order and length; an entry added
// to one alone shifts the colours and shapes of all that follow it.
enum {
    C_ALLY, C_ALLY_BOT, C_ENEMY, C_ENEMY_SPECIAL, C_ALLY_DOWN, C_ENEMY_DOWN, C_OWN_DOWN, C_RANK, C_PLATE, C_VIEW,
    C_ZAKO_ALERT, C_ENEMY_OBJECT, C_DESTROYED, C_MACHINE_OWN, C_MACHINE_OTHER, C_MACHINE_NEUTRAL, C_RADAR_OWN,
    C_RADAR_OTHER, C_FIELD_OWN, C_FIELD_OTHER, C_FIELD_NEUTRAL, C_ITEM_OWN, C_ITEM_OTHER, C_OWN_MARKER, C_CHAT,
    C_TRANSFER, C_BOSS, C_RING, C_NOISE, C_POINT_OWN, C_POINT_OTHER, C_POINT_NEUTRAL, C_OBJ_OWN, C_OBJ_OTHER,
    C_OBJ_NEUTRAL, C_INFO_OWN, C_INFO_OTHER, C_INFO_NONE, C_STRIKE_OWN, C_STRIKE_OTHER, C_SET_OWN, C_SET_OTHER,
    C_SET_NEUTRAL, C_SENSOR_OWN, C_SENSOR_OTHER, C_TIMED, C_COLLECT, C_MARK, C_LETTER, C_RING_OWN, C_RING_OTHER,
    C_STRIKE_RING, C_SCOUT_RING, C_ARROW, C_COUNT
};
// Sixteen cells fit in a row and four rows are 64 pixels high. The window frame and the name band
// start at y 64, so a 65th cell would be drawn into them.
static_assert(C_COUNT <= 64, "the cells fill rows 0..3 of the icon texture");

// The centre is 7.5 because pixels run from 0 to 15. Each shape leaves the outermost pixels of its
// cell empty: the disc, for one, reaches from 1 to 14. Neighbouring cells in the texture thus
// never touch.
bool inside(Shape s, float x, float y) {
    const float dx = x - 7.5f, dy = y - 7.5f;
    switch (s) {
    case DISC: return dx * dx + dy * dy <= 7.0f * 7.0f;
    case SQUARE: return std::fabs(dx) <= 6.0f && std::fabs(dy) <= 6.0f;
    case RING: {
        const float r = std::sqrt(dx * dx + dy * dy);
        // The outer radius of 7.5 is what the circle scales in map_art_layout_scene divide by, so
        // a change here must be made there too.
        return r <= 7.5f && r >= 5.0f;
    }
    // The tip is at the top: two pixels wide at y 1, widening to fourteen at y 14.
    case TRIANGLE: return y >= 1 && y <= 14 && std::fabs(dx) <= (y - 1) * 0.5f + 0.5f;
    case CROSS: return std::fabs(std::fabs(dx) - std::fabs(dy)) <= 1.5f && std::fabs(dx) <= 6;
    case DIAMOND: return std::fabs(dx) + std::fabs(dy) <= 6.0f;
    }
    return false;
}

// There is no range check; callers must keep x and y inside the texture.
void put(std::vector<uint32_t>& px, uint32_t w, int x, int y, uint32_t c) { px[size_t(y) * w + size_t(x)] = c; }

// Ids of the map's sprites in bank 2 and the cell each shows.
struct IconId {
    uint32_t id;
    int cell;
};
// Lists which cell stands for which sprite id. Where an id occurs twice, the later entry wins,
// because the sprites are placed in list order and each placing overwrites.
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
    // The id 0x20EC2 lies inside this run but already has the rank cell. Without the test the
    // plate would be placed after it and replace it.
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
    // Objective markers and control points.
    add({0x20E6D, 0x20E6E}, C_POINT_OWN);
    add({0x20E81, 0x20E82}, C_POINT_OTHER);
    add({0x20E8C}, C_POINT_NEUTRAL);
    add({0x20E7C}, C_RING_OWN);
    add({0x20E7E}, C_RING_OTHER);
    add({0x20E68, 0x20E6A, 0x20E70, 0x20E72, 0x20E73, 0x20E74, 0x20E75, 0x20E76, 0x20E77, 0x20E78}, C_LETTER);
    add({0x20E71, 0x20E79, 0x20E80, 0x21098}, C_MARK);
    add({0x20F0A, 0x20F0C, 0x20F0B}, C_OBJ_OWN);
    add({0x20F5C, 0x20F5E, 0x20F5D}, C_OBJ_OTHER);
    add({0x20F18, 0x20F19}, C_OBJ_NEUTRAL);
    // Stage-information markers and strikes.
    add({0x20E6F}, C_INFO_OWN);
    add({0x20E83}, C_INFO_OTHER);
    add({0x20E8D}, C_INFO_NONE);
    add({0x20E6B}, C_STRIKE_OWN);
    add({0x20E6C}, C_STRIKE_OTHER);
    // Stage-object sets.
    add({0x20EF8, 0x20EF6, 0x20F0D}, C_SET_OWN);
    add({0x20F49, 0x20F47, 0x20F5F}, C_SET_OTHER);
    add({0x20F16, 0x20F14, 0x20F1A, 0x20F10, 0x20F1C}, C_SET_NEUTRAL);
    add({0x20F1E, 0x20F1D, 0x20F11, 0x20F6A, 0x20E4C, 0x20E3D, 0x20E4B}, C_MARK);
    // Items, sensors, collectibles.
    add({0x20EFF, 0x20E43, 0x20E44, 0x20EFE, 0x20F08, 0x20EB0, 0x20EAC, 0x20EAD}, C_SENSOR_OWN);
    add({0x20F50, 0x20E50, 0x20E51, 0x20F4F, 0x20F5A, 0x20EB2, 0x20EAE}, C_SENSOR_OTHER);
    add({0x20F01, 0x20F52, 0x20EE9, 0x20F38, 0x20E40, 0x20E4E, 0x20F0F}, C_TIMED);
    add({0x20FB2}, C_SCOUT_RING);
    add({0x20F21, 0x20F22, 0x20EDA, 0x20EDB, 0x20EDC}, C_COLLECT);
    return v;
}

// Turns a cell number into its rectangle: cell 24 is column 8 of row 1, so its sprite starts at
// (128, 16).
SprWriteSprite cell_sprite(const std::string& name, int tex, int cell) {
    return {name, tex, float(16 * (cell % 16)), float(16 * (cell / 16)), 16, 16};
}
}  // namespace

// Adds one texture and its sprites to a bank that the caller has already begun. The digit sprites
// need a texture named "digits" in the bank, so that one must be added before this call.
void map_art_add_icons(SprWriteBank& bank) {
    // Zero is fully transparent, so whatever no shape covers stays clear.
    std::vector<uint32_t> px(size_t(kTexW) * kTexH, 0);
    for (int c = 0; c < C_COUNT; ++c) {
        const int ox = 16 * (c % 16), oy = 16 * (c / 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                if (inside(kCells[c].shape, float(x), float(y))) put(px, kTexW, ox + x, oy + y, kCells[c].colour);
    }
    // The jamming noise: grey speckles (a flat square read as a grey block over the map).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // The speckles come from a hash of the pixel's place and not from a random source, so
            // each run gives the same picture and a pixel check can rely on it.
            uint32_t h = uint32_t(x * 73856093) ^ uint32_t(y * 19349663);
            h = (h ^ (h >> 13)) * 0x5bd1e995u;
            // The top byte modulo 200 plus 40 keeps the grey between 40 and 239. Pixel (0, 0)
            // hashes to 0 and gets 40.
            const uint32_t g = 40 + (h >> 24) % 200;
            // This overwrites the plain square that the cell loop has just drawn here, so it has
            // to come after that loop. The alpha of 0xA0 lets the map show through.
            put(px, kTexW, 16 * (C_NOISE % 16) + x, 16 * (C_NOISE / 16) + y, 0xA0000000u | g << 16 | g << 8 | g);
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
    // The index is taken before the push, so it is that of the new texture. Names and textures are
    // parallel lists and must grow together.
    const int tex = int(bank.textures.size());
    bank.textures.push_back(t);
    bank.texture_names.push_back("map_icons");

    // Puts a sprite at the position its id stands for. Positions skipped on the way are filled
    // with nameless empty sprites, so later ids keep their index; a sprite already at that
    // position is replaced.
    auto place = [&bank](uint32_t id, const SprWriteSprite& s) {
        const size_t at = size_t(spr_id_index(id));
        if (bank.sprites.size() <= at) bank.sprites.resize(at + 1, SprWriteSprite{"", 0, 0, 0, 0, 0});
        bank.sprites[at] = s;
    };
    char name[32];
    for (const IconId& i : icon_ids()) {
        // The name is built from the id, as in map_20E3E for 0x20E3E.
        std::snprintf(name, sizeof name, "map_%05X", unsigned(i.id));
        place(i.id, cell_sprite(name, tex, i.cell));
    }
    // Digit sets (counts, times, point and object identifiers) show the demo digits.
    int digit_tex = -1;
    for (size_t k = 0; k < bank.texture_names.size(); ++k)
        if (bank.texture_names[k] == "digits") digit_tex = int(k);
    if (digit_tex >= 0) {
        // Each set has ten ids in a row, one for each digit, and digit d is the 16 x 32 piece at x
        // 16 * d: the 3 of the set at 0x20EA2 is id 0x20EA5, at x 48.
        for (uint32_t first : {0x20EA2u, 0x20E8Eu, 0x20E98u, 0x2105Du, 0x21049u, 0x21053u, 0x20E58u, 0x20C59u})
            for (uint32_t d = 0; d < 10; ++d) {
                std::snprintf(name, sizeof name, "map_%05X", unsigned(first + d));
                place(first + d, {name, digit_tex, float(16 * d), 0, 16, 32});
            }
        // These two sets stop at eight. Ten digits from 0x20E84 would run over 0x20E8C and
        // 0x20E8D, which already show a control point and an information marker.
        for (uint32_t first : {0x20C50u, 0x20E84u})
            for (uint32_t d = 0; d < 8; ++d) {
                std::snprintf(name, sizeof name, "map_%05X", unsigned(first + d));
                place(first + d, {name, digit_tex, float(16 * d), 0, 16, 32});
            }
        // Just the digits 0 to 4, the range the collectible count is held to; the next id,
        // 0x20EDA, is a collectible's own icon.
        for (uint32_t d = 0; d < 5; ++d) {
            std::snprintf(name, sizeof name, "map_%05X", unsigned(0x20ED5 + d));
            place(0x20ED5 + d, {name, digit_tex, float(16 * d), 0, 16, 32});
        }
    }
    // The route line: one white pixel wide, two high, from the white square cell.
    place(0x21266, {"map_21266", tex, float(16 * (C_CHAT % 16) + 8), float(16 * (C_CHAT / 16) + 7), 1, 2});
    // Pictures of the layout scene, at the end of the bank.
    const std::pair<const char*, int> pics[] = {{"map_own_marker", C_OWN_MARKER}, {"map_chat", C_CHAT},
                                                {"map_transfer", C_TRANSFER},    {"map_boss", C_BOSS},
                                                {"map_ring", C_RING},            {"map_noise", C_NOISE},
                                                {"map_pt_own", C_POINT_OWN},     {"map_pt_other", C_POINT_OTHER},
                                                {"map_pt_neutral", C_POINT_NEUTRAL}, {"map_letter", C_LETTER},
                                                {"map_strike_ring", C_STRIKE_RING}, {"map_scout_ring", C_SCOUT_RING},
                                                {"map_arrow", C_ARROW},          {"map_mark", C_MARK},
                                                {"map_info_own", C_INFO_OWN},    {"map_info_other", C_INFO_OTHER},
                                                {"map_collect", C_COLLECT}};
    for (const auto& p : pics) bank.sprites.push_back(cell_sprite(p.first, tex, p.second));
    // The rectangles of these two are those of the frame and the band drawn above.
    bank.sprites.push_back({"map_frame", tex, 192, 64, 64, 64});
    bank.sprites.push_back({"map_band", tex, 0, 64, 64, 16});
}

// Makes a bank of its own for the stage: the ground with its grid, and below it a strip 32 pixels
// high that holds the two core pictures.
SprWriteBank map_art_stage_bank() {
    SprWriteBank bank;
    // The extra 32 rows are the strip for the cores. The width must be at least 64, as the two
    // discs lie side by side; in a narrower texture their pixels would run on into the next row.
    const uint32_t w = kMapArtSize, h = kMapArtSize + 32;
    std::vector<uint32_t> px(size_t(w) * h, 0);
    for (uint32_t y = 0; y < kMapArtSize; ++y)
        for (uint32_t x = 0; x < w; ++x)
            px[size_t(y) * w + x] = (x % 64 == 0 || y % 64 == 0) ? 0xFF406040u : MAP_ART_GROUND;
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            // The remainder gives both halves the same disc of radius 15 round 15.5; the half x
            // falls in then chooses the colour.
            const float dx = float(x % 32) - 15.5f, dy = float(y) - 15.5f;
            if (dx * dx + dy * dy <= 15.0f * 15.0f)
                px[size_t(kMapArtSize + y) * w + x] = x < 32 ? MAP_ART_CORE0 : MAP_ART_CORE1;
        }
    TexsetTexture t;
    t.levels.push_back(spr_rgba_level(w, h, px));
    bank.textures.push_back(t);
    bank.texture_names.push_back("map");
    // The map sprite ends above the strip, so the cores do not show on the map itself.
    bank.sprites.push_back({"map", 0, 0, 0, float(kMapArtSize), float(kMapArtSize)});
    bank.sprites.push_back({"core_0", 0, 0, float(kMapArtSize), 32, 32});
    bank.sprites.push_back({"core_1", 0, 32, float(kMapArtSize), 32, 32});
    return bank;
}

namespace {
// These are indices into kPictures and must follow its order.
enum {
    P_FRAME, P_NOISE, P_OWN, P_CHAT, P_TRANSFER, P_BOSS, P_RING, P_BAND, P_PT_OWN, P_PT_OTHER, P_PT_NEUTRAL,
    P_LETTER, P_STRIKE_RING, P_SCOUT_RING, P_ARROW, P_MARK, P_INFO_OWN, P_INFO_OTHER, P_COLLECT
};
// Sizes and sprite names of the scene pictures. The sizes must match the sprites added to the
// bank, since the layers compute their centre and their scale from them.
const std::vector<AetWPicture> kPictures = {
    {64, 64, 1, {"map_frame"}},      {16, 16, 1, {"map_noise"}},      {16, 16, 1, {"map_own_marker"}},
    {16, 16, 1, {"map_chat"}},       {16, 16, 1, {"map_transfer"}},   {16, 16, 1, {"map_boss"}},
    {16, 16, 1, {"map_ring"}},       {64, 16, 1, {"map_band"}},       {16, 16, 1, {"map_pt_own"}},
    {16, 16, 1, {"map_pt_other"}},   {16, 16, 1, {"map_pt_neutral"}}, {16, 16, 1, {"map_letter"}},
    {16, 16, 1, {"map_strike_ring"}}, {16, 16, 1, {"map_scout_ring"}}, {16, 16, 1, {"map_arrow"}},
    {16, 16, 1, {"map_mark"}},       {16, 16, 1, {"map_info_own"}},   {16, 16, 1, {"map_info_other"}},
    {16, 16, 1, {"map_collect"}},
};

enum Markers { M_NONE, M_LOOP, M_STOP, M_BOSS, M_ALL, M_SCOUTER };
// One composition of a scene. Several rows may share a picture and differ just in scale, node name
// and markers.
struct Row {
    const char* name;
    int picture;
    float scale;
    const char* node;     // the picture layer's name
    int markers;
    const char* id_node;  // a second picture layer (a node callbacks draw on), or null
    float offset_y;       // of the picture from the layout's place
};

// Gives the marker set of a kind. Code that plays a composition between named markers, as the ally
// arrows do with "loop_st", needs these names, so a row of the wrong kind leaves it without its
// segment.
std::vector<AetWMarker> markers_of(int kind) {
    switch (kind) {
    case M_LOOP: return {{10, "loop_st"}, {50, "loop_end"}};
    case M_STOP: return {{30, "stop"}};
    case M_BOSS: return {{10, "nomal"}, {20, "down"}, {30, "down1"}, {40, "down2"}, {50, "down_end"}};
    case M_ALL: return {{10, "loop_st"}, {30, "stop"}, {50, "loop_end"}};
    case M_SCOUTER: {
        // Segment n (30 degrees each) from "<30n>d_st" to "<30n>d_end", five frames apart.
        std::vector<AetWMarker> m;
        for (int n = 1; n <= 12; ++n) {
            // For n = 1 the markers are at frames 1 and 4, for n = 2 at 6 and 9. The twelfth
            // starts at 56 and gets no end marker.
            m.push_back({float(5 * (n - 1) + 1), std::to_string(30 * n) + "d_st"});
            if (n < 12) m.push_back({float(5 * n - 1), std::to_string(30 * n) + "d_end"});
        }
        return m;
    }
    default: return {};
    }
}

// Places a picture centred on (89, 89 + offset_y). That is the middle of the 178 x 178 scene, and
// the anchor is half the picture's size, so scaling spreads it evenly to all sides.
AetWLayer picture_layer(const char* name, int picture, float scale, float offset_y) {
    AetWLayer pic;
    pic.name = name;
    pic.item = picture;
    pic.keys.pos_x = AetWTrack::constant(89);
    pic.keys.pos_y = AetWTrack::constant(89 + offset_y);
    pic.keys.anchor_x = AetWTrack::constant(float(kPictures[size_t(picture)].width) / 2);
    pic.keys.anchor_y = AetWTrack::constant(float(kPictures[size_t(picture)].height) / 2);
    // Both axes share one scale: a 16 pixel picture at 1.5 covers 24 pixels.
    pic.keys.scale_x = pic.keys.scale_y = AetWTrack::constant(scale);
    return pic;
}

// Makes a composition for each row and a root layer that refers to it by index. Row order is
// therefore both the index of the composition and the order of the root's layers.
AetWScene build_scene(const char* name, const std::vector<Row>& rows) {
    AetWScene s;
    s.name = name;
    s.end = 60;
    s.width = s.height = 178;
    s.pictures = kPictures;
    AetWComp root;
    for (const Row& r : rows) {
        AetWComp c;
        c.layers.push_back(picture_layer(r.node, r.picture, r.scale, r.offset_y));
        // The second layer takes the same offset as the first, so what a callback draws on it
        // stays centred on the picture.
        if (r.id_node) c.layers.push_back(picture_layer(r.id_node, P_LETTER, 1, r.offset_y));
        // Compositions that come and go with ownership show nothing after "loop_end" (50):
        // their tails end empty.
        if (r.markers == M_ALL)
            for (AetWLayer& l : c.layers) l.end = 50;
        AetWLayer comp;
        comp.name = r.name;
        comp.kind = 3;
        // Read before the push below, so it is the index the composition is about to get.
        comp.item = int(s.comps.size());
        comp.markers = markers_of(r.markers);
        s.comps.push_back(c);
        root.layers.push_back(comp);
    }
    // The root has to be last: add_console takes the last composition for it.
    s.comps.push_back(root);
    return s;
}
}  // namespace

namespace {
// A picture layer over (x, y, w, h) in screen pixels, shown over frames [start, end).
AetWLayer screen_rect(const char* name, int picture, float x, float y, float w, float h, float start = 0,
                      float end = 60) {
    AetWLayer l;
    l.name = name;
    l.item = picture;
    l.start = start;
    l.end = end;
    l.keys.pos_x = AetWTrack::constant(x);
    l.keys.pos_y = AetWTrack::constant(y);
    // Pictures past the sprite ones are the 16 x 16 region picture.
    const bool sprite = size_t(picture) < kPictures.size();
    // The scale stretches the picture to the wanted width: the 64 pixel frame over 178 pixels gets
    // 2.78125.
    l.keys.scale_x = AetWTrack::constant(w / (sprite ? float(kPictures[size_t(picture)].width) : 16.0f));
    l.keys.scale_y = AetWTrack::constant(h / (sprite ? float(kPictures[size_t(picture)].height) : 16.0f));
    return l;
}

// The console's compositions and button regions, in screen pixels round the small map
// (centre kMapArtConsoleSmall) and the large one: the small map's frame, the three buttons
// under it (pressed look over "on".."loop_st"), the bands above the large map, the ranking
// button by the large map (one look over "loop_st".."loop_end" while the map is shown,
// another over "loop_st2".."loop_end2"), and the zoom marks, wider for each zoom step.
void add_console(AetWScene& s) {
    // The root is taken out while compositions are added and pushed back at the end, so it stays
    // the last one. The indices its layers already hold remain valid, because the other
    // compositions do not move.
    AetWComp root = std::move(s.comps.back());
    s.comps.pop_back();
    const int region_picture = int(s.pictures.size());
    // It names no sprite, so a layer with it carries a place and a size but no art of its own.
    s.pictures.push_back({16, 16, 1, {}});
    // The first ten frames hold the pressed look and the rest the resting one; playing from "on"
    // thus shows the press and then runs into the loop.
    const std::vector<AetWMarker> button = {{0, "on"}, {10, "loop_st"}, {50, "loop_end"}, {59, "end"}};
    // Adds one composition and the root layer that shows it. The index is read before the push, as
    // in build_scene.
    auto comp = [&](const char* name, std::vector<AetWLayer> layers, std::vector<AetWMarker> markers) {
        AetWLayer c;
        c.name = name;
        c.kind = 3;
        c.item = int(s.comps.size());
        c.markers = std::move(markers);
        s.comps.push_back(AetWComp{std::move(layers)});
        root.layers.push_back(c);
    };
    const float cx = kMapArtConsoleSmall[0], cy = kMapArtConsoleSmall[1], half = 89;
    // Twice 89 gives the 178 pixels of the small map, so the frame fits round it.
    comp("map_frame_s", {screen_rect("frame", P_FRAME, cx - half, cy - half, 2 * half, 2 * half)}, button);
    const char* const buttons[3] = {"btn_zoom_out", "btn_zoom_in", "btn_size"};
    const char* const regions[3] = {"t_btn_b", "t_btn_c", "t_btn_size"};
    // Collects the regions of all buttons, so they end up together in one composition behind the
    // others.
    AetWComp region_comp;
    for (int i = 0; i < 3; ++i) {
        const float x = kMapArtButtonX[i], y = kMapArtButtonY;
        comp(buttons[i],
             {screen_rect("pressed", P_PT_OWN, x, y, kMapArtButtonW, kMapArtButtonH, 0, 10),
              screen_rect("button", P_BAND, x, y, kMapArtButtonW, kMapArtButtonH, 10, 60)},
             button);
        // The region uses the same rectangle as the picture of its button; moving one without the
        // other would separate what is seen from where it is pressed.
        region_comp.layers.push_back(screen_rect(regions[i], region_picture, x, y, kMapArtButtonW, kMapArtButtonH));
    }
    const float rx = kMapArtRankButton[0], ry = kMapArtRankButton[1];
    comp("btn_rank",
         {screen_rect("shown", P_PT_OWN, rx, ry, kMapArtButtonW, kMapArtButtonH, 0, 30),
          screen_rect("hidden", P_PT_NEUTRAL, rx, ry, kMapArtButtonW, kMapArtButtonH, 30, 60)},
         {{10, "loop_st"}, {29, "loop_end"}, {30, "loop_st2"}, {50, "loop_end2"}});
    region_comp.layers.push_back(screen_rect("t_map_rank", region_picture, rx, ry, kMapArtButtonW, kMapArtButtonH));
    // The map's bands just above the large map, where their layouts keep them: the large
    // map's and the search's (their words put on them), the stage name's and the ranking's
    // with the text node the map prints the stage name in, unscaled, at the band's left.
    const float bx = kMapArtBand[0], by = kMapArtBand[1];
    for (const char* band : {"obi_special", "obi_special_search"})
        comp(band, {screen_rect("band", P_BAND, bx, by, kMapArtBandW, kMapArtBandH)}, markers_of(M_LOOP));
    const std::pair<const char*, const char*> named[] = {{"obi_normal", "normal_obi_DM.pic"}, {"obi_rank", "map_obi_DM"}};
    // The text layer is asked for at 64 x 16, exactly the size of the band picture, which gives it
    // a scale of 1.
    for (const auto& [band, node] : named)
        comp(band, {screen_rect("band", P_BAND, bx, by, kMapArtBandW, kMapArtBandH), screen_rect(node, P_BAND, bx + 6, by + 4, 64, 16)},
             markers_of(M_LOOP));
    const char* const marks[3] = {"zoom_mark_1", "zoom_mark_2", "zoom_mark_3"};
    // The widths are 16, 32 and 48 pixels, a quarter, a half and three quarters of the band
    // picture.
    for (int k = 0; k < 3; ++k)
        comp(marks[k], {screen_rect("mark", P_BAND, kMapArtZoomMark[0], kMapArtZoomMark[1], 16.0f * float(k + 1), 16)},
             button);
    // The region composition gets its own root layer, named "region", with no markers.
    AetWLayer r;
    r.name = "region";
    r.kind = 3;
    r.item = int(s.comps.size());
    s.comps.push_back(std::move(region_comp));
    root.layers.push_back(r);
    // From here on the root is last again, as build_scene left it.
    s.comps.push_back(std::move(root));
}
}  // namespace

AetWScene map_art_layout_scene() {
    // Makes the 64 pixel frame picture fill the 178 pixel window.
    const float fit = 178.0f / 64.0f;
    // The ring's outer radius in its cell is 7.5 pixels, so dividing by it leaves a radius of 1
    // that the layout's own scale then multiplies.
    const float circle = 1.0f / 7.5f;  // a ring of radius 1 at layout scale 1
    // With a range of 120 the layout scale is 2.4, and 50 times that is a radius of 120 pixels.
    const float scout = 50.0f / 7.5f;  // radius 50: range * 0.02 is the layout scale
    AetWScene s = build_scene("map", {
        {"waku_normal", P_FRAME, fit, "frame", M_NONE, nullptr, 0},
        {"waku_special", P_FRAME, fit, "frame", M_STOP, nullptr, 0},
        {"noise", P_NOISE, 178.0f / 16.0f, "noise", M_LOOP, nullptr, 0},
        {"alarm_overhead", P_RING, 4, "alarm", M_LOOP, nullptr, 0},
        {"waku_plant_bac", P_FRAME, fit, "frame", M_LOOP, nullptr, 0},
        {"waku_plant_domi", P_FRAME, fit, "frame", M_LOOP, nullptr, 0},
        {"waku_plant", P_FRAME, fit, "frame", M_LOOP, nullptr, 0},
        {"waku_plant_bac_title", P_BAND, 1, "title", M_LOOP, nullptr, 0},
        {"waku_plant_domi_title", P_BAND, 1, "title", M_LOOP, nullptr, 0},
        {"waku_plant_title", P_BAND, 1, "title", M_LOOP, nullptr, 0},
        {"waku_signal", P_FRAME, fit, "frame", M_LOOP, nullptr, 0},
        {"waku_signal_title", P_BAND, 1, "title", M_LOOP, nullptr, 0},
        {"transfer", P_TRANSFER, 1.5f, "transfer", M_NONE, nullptr, 0},
        {"o_sol_ani", P_OWN, 1, "own", M_NONE, nullptr, 0},
        {"b_chat", P_CHAT, 1, "chat", M_NONE, nullptr, 0},
        {"boss_icon", P_BOSS, 1, "boss", M_BOSS, nullptr, 0},
        {"boss_icon2", P_BOSS, 1.25f, "boss", M_BOSS, nullptr, 0},
        {"b_radar", P_RING, 3, "range", M_LOOP, nullptr, 0},
        // Objectives, control points, stage objects, items, arrows, collectibles, strikes.
        {"SBR_time", P_LETTER, 1, "SBR_time_DM", M_LOOP, nullptr, -14},
        {"kb_act", P_MARK, 1.5f, "act", M_LOOP, nullptr, 0},
        {"coredown_g", P_MARK, 2, "down", M_LOOP, nullptr, 0},
        {"coredown_t", P_MARK, 2, "down", M_LOOP, nullptr, 0},
        {"occ_up", P_MARK, 1.25f, "occ", M_LOOP, nullptr, 0},
        {"inv_yel", P_RING, 1.5f, "inv", M_LOOP, nullptr, 0},
        {"inv_red", P_RING, 1.5f, "inv", M_LOOP, nullptr, 0},
        {"hov_ef", P_RING, 1.25f, "effect", M_LOOP, nullptr, 0},
        {"hov_ef2", P_RING, 1.5f, "effect", M_LOOP, nullptr, 0},
        {"ste_ef", P_RING, 1.25f, "effect", M_LOOP, nullptr, 0},
        {"ste_ef2", P_RING, 1.5f, "effect", M_LOOP, nullptr, 0},
        {"o_circle", P_RING, 2, "circle", M_LOOP, nullptr, 0},
        {"i_sensor", P_SCOUT_RING, scout, "range", M_LOOP, nullptr, 0},
        {"b_scouter2", P_SCOUT_RING, scout, "range", M_SCOUTER, nullptr, 0},
        {"b_res_2", P_SCOUT_RING, 1, "result", M_LOOP, nullptr, 0},
        {"r_res_2", P_SCOUT_RING, 1, "result", M_LOOP, nullptr, 0},
        {"g_arrow", P_ARROW, 1, "arrow", M_LOOP, nullptr, -12},
        {"b_arrow", P_ARROW, 1, "arrow", M_LOOP, nullptr, -12},
        {"aether_crystal", P_COLLECT, 1.25f, "crystal", M_LOOP, nullptr, 0},
        {"aether_spring", P_COLLECT, 1.5f, "spring", M_LOOP, nullptr, 0},
        {"aether_notice", P_COLLECT, 1, "notice", M_LOOP, nullptr, 0},
        {"search_circle", P_SCOUT_RING, circle, "circle", M_NONE, nullptr, 0},
        {"bomb_circle", P_STRIKE_RING, circle, "circle", M_NONE, nullptr, 0},
        {"minimap_hougeki", P_STRIKE_RING, 1.5f, "strike", M_LOOP, nullptr, 0},
    });
    // Has to come after build_scene, whose root it extends.
    add_console(s);
    return s;
}

// The scene of the larger map's markers. Rows with "ID_DM" get a second layer on top of the base
// for the point's identifier; rows of kind M_ALL go empty after frame 50, while the titles have no
// markers and stay for the whole length.
AetWScene map_art_brief_scene() {
    return build_scene("map_brief", {
        {"map_btn_SBR", P_PT_OWN, 1.5f, "base", M_ALL, nullptr, 0},
        {"map_kyoten_SBR_red", P_PT_OTHER, 1.5f, "base", M_ALL, nullptr, 0},
        {"map_btn_SBR_time", P_LETTER, 1, "SBR_time_DM", M_ALL, nullptr, -16},
        {"map_kyoten_SBR_time_red", P_LETTER, 1, "SBR_time_DM", M_ALL, nullptr, -16},
        {"map_btn_SBR_yaji", P_ARROW, 1, "arrow", M_ALL, nullptr, -16},
        {"map_cursor_SBR", P_RING, 2, "cursor", M_ALL, nullptr, 0},
        {"map_SBR_red_t", P_BAND, 1, "title", M_NONE, nullptr, -24},
        {"map_tyuritu_t", P_BAND, 1, "title", M_NONE, nullptr, -24},
        {"map_btn_honkyo", P_PT_OWN, 2, "base", M_ALL, nullptr, 0},
        {"map_honkyo_red", P_PT_OTHER, 2, "base", M_ALL, nullptr, 0},
        {"map_btn_kyoten", P_PT_OWN, 1.5f, "base", M_ALL, "ID_DM", 0},
        {"map_kyoten_red", P_PT_OTHER, 1.5f, "base", M_ALL, "ID_DM", 0},
        {"map_btn_honkyo_yaji", P_ARROW, 1, "arrow", M_ALL, nullptr, -18},
        {"map_btn_kyoten_yaji", P_ARROW, 1, "arrow", M_ALL, nullptr, -18},
        {"map_cursor_honkyo", P_RING, 2.5f, "cursor", M_ALL, nullptr, 0},
        {"map_cursor", P_RING, 2, "cursor", M_ALL, nullptr, 0},
        {"map_honkyo_red_t", P_BAND, 1, "title", M_NONE, nullptr, -24},
        {"map_kyoten_red_t", P_BAND, 1, "title", M_NONE, nullptr, -24},
        {"map_pdown_t", P_BAND, 1, "title", M_NONE, nullptr, -24},
        {"map_coredown_g", P_MARK, 2, "down", M_LOOP, nullptr, 0},
        {"map_coredown_t", P_MARK, 2, "down", M_LOOP, nullptr, 0},
        {"map_occ_up_g", P_MARK, 1.25f, "occ", M_LOOP, nullptr, 0},
        {"map_occ_up_t", P_MARK, 1.25f, "occ", M_LOOP, nullptr, 0},
        {"map_honkyo_red_hakai", P_MARK, 2.5f, "hakai", M_LOOP, nullptr, 0},
        {"inv_yel_l", P_RING, 2, "inv", M_LOOP, nullptr, 0},
        {"inv_yel_s", P_RING, 1.5f, "inv", M_LOOP, nullptr, 0},
        {"inv_red_l", P_RING, 2, "inv", M_LOOP, nullptr, 0},
        {"inv_red_s", P_RING, 1.5f, "inv", M_LOOP, nullptr, 0},
        {"map_radar_blue", P_INFO_OWN, 1.5f, "radar", M_ALL, "ID_DM", 0},
        {"map_radar_red", P_INFO_OTHER, 1.5f, "radar", M_ALL, "ID_DM", 0},
    });
}

// Puts the two map scenes at fixed indices behind the caller's own. The list is taken by value, so
// the caller's copy is unchanged unless it is moved in.
std::vector<AetWScene> map_art_layout_bank(std::vector<AetWScene> scenes) {
    aet_w_pad(scenes, size_t(kMapArtLayoutScene));
    // Padding lengthens a short list, and this cuts a longer one: caller scenes from
    // kMapArtLayoutScene on are dropped, so the push below lands exactly on that index.
    scenes.resize(size_t(kMapArtLayoutScene));
    scenes.push_back(map_art_layout_scene());
    // Fills the gap up to the second index, which must be greater than the first for the brief
    // scene to land on it.
    aet_w_pad(scenes, size_t(kMapArtBriefScene));
    scenes.push_back(map_art_brief_scene());
    return scenes;
}
