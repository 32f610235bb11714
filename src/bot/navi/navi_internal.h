// The navigation object's cells and search state, shared by its lifecycle, route and
// query files. Not for other modules.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bot/navi/navi.h"
#include "bot/navi/navi_set.h"

// A read-only run of a table the cell does not own (its neighbour ids in the set, its crossing
// costs in the object's table): a bot's start then copies no list per cell.
template <typename T>
struct NaviRun {
    const T* at = nullptr;
    size_t count = 0;
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const T& operator[](size_t i) const { return at[i]; }
    const T* begin() const { return at; }
    const T* end() const { return at + count; }
    friend bool operator==(const NaviRun& a, const NaviRun& b) {
        return a.count == b.count && std::equal(a.begin(), a.end(), b.begin());
    }
};

// Per-object state of one cell.
struct BotNaviCell {
    int32_t index = 0;
    const BotNaviCellData* data = nullptr;
    NaviRun<int32_t> nb;          // neighbour cell ids, -1 none (the set's links)
    NaviRun<float> cross;         // crossing-cost table, one per neighbour (cross_table)
    int32_t stamp = 0;
    float g = 0, h = 0;
    int32_t edge = 0;             // neighbour slot toward the goal
    float penalty = 0, extra = 0;
    uint8_t weighted = 0;         // in the object's list of weighted cells
    uint8_t open = 0;
    float safety = 0;
    int32_t heap_pos = -1;        // position in the open list, -1 outside it
};

struct NaviOpenEntry {
    int32_t cell;
    float key;
};

class NaviObject final : public BotNavi {
public:
    explicit NaviObject(bool mesh) : mesh(mesh) {}
    NaviObject(const NaviObject&) = delete;   // the cells' runs point into its own table
    NaviObject& operator=(const NaviObject&) = delete;
    ~NaviObject() override { release(); }

    void setup(const BotNaviSet* set) override;
    void reset() override;
    void update(int32_t elapsed) override;
    void release() override;
    bool locate(const float point[3], uint32_t mask, int32_t* cell_out) override;
    void cells_at(const float point[3], std::vector<int32_t>& list) override;
    bool route(BotNaviRoute* out, int32_t from, int32_t to) override;
    int32_t smooth(const BotNaviRoute& route, const float point[3], int32_t start, const float final_target[3]) override;
    void set_cell_weight(int32_t cell, float weight) override;
    float get_cell_weight(int32_t cell) override;
    const BotNaviCellData* cell_data(int32_t cell, BotNaviCellData* copy_out) override;
    int32_t find_safe_cell(int32_t cell, float radius, const float (*threats)[3], int count) override;
    void flood(int32_t origin, float radius, int32_t from) override;
    void platform_offset(float out[3], int32_t cell) override;
    bool area_exit(int32_t cell, int area, float point_out[3]) override;
    float cell_g(int32_t cell) const override;
    float cell_h(int32_t cell) const override;
    float cell_safety(int32_t cell) const override;

    // Cell rules.
    bool can_enter(const BotNaviCell& c, int k) const;
    // Bit k set when slot k (below 32) can be entered, the cell's crossing bits read once.
    uint32_t enter_slots(const BotNaviCell& c) const;
    bool can_leave(const BotNaviCell& c, int k) const;
    float crossing_cost(const BotNaviCell& c, int i) const;
    void estimate(BotNaviCell& c) const;
    bool valid(int32_t cell) const { return cell >= 0 && cell < int32_t(cells.size()); }

    const bool mesh;
    std::vector<BotNaviCell> cells;
    std::vector<NaviOpenEntry> open;
    // The cells given a weight since it last decayed to nothing: the per-frame decay visits
    // these, not the whole set.
    std::vector<int32_t> weighted;
    // The candidate cells of a position, kept between look-ups (every bot locates itself
    // every frame).
    std::vector<int32_t> candidate_scratch;
    // The cells' crossing costs, cell after cell.
    std::vector<float> cross_table;
    // The set's serial the cells' neighbour and crossing tables were built from.
    uint32_t built_serial = 0;
};

// Open list and expansion (navi_route.cpp).
void route_open_reset(NaviObject& g, const float target[3], int32_t stamp);
void route_open_push(NaviObject& g, BotNaviCell& c);
BotNaviCell* route_open_pop(NaviObject& g);
void route_open_update(NaviObject& g, BotNaviCell& c);
bool route_expand(NaviObject& g, BotNaviCell& c);
bool route_relax(BotNaviCell& n, BotNaviCell* parent, NaviObject& g, float cost);
// The benchmark compares the indexed open list with a scan for the entry.
void route_open_use_scan(bool on);
