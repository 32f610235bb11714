// What the map still reads through MapWorld, for map tests: plain writable tables for the
// rule, players (the own record's side, options and taking part are the real player
// records'), machines, field objects, item marks, markers, stage-information objects,
// stage-object sets, items, arms, zako units and enemy objects (states their owners cannot
// hold yet). Install with install_map_world(&fake), uninstall with null.
#pragma once
#include <array>
#include <map>
#include <vector>

#include "hud/map_world.h"

// Lookups by index or key copy one entry into out and return true, or return false and leave out
// alone. List queries write up to max entries and return how many they wrote. The tables are read
// afresh on each call, so a test can change them at any time.
class FakeMapWorld : public MapWorld {
public:
    MapRule rule_{};
    // With -1 there is no own player, and player() then fails for the ids -2 and -3 too.
    int own = -1;
    std::array<MapPlayer, 24> players{};
    std::vector<MapMachine> machines;
    std::vector<MapFieldObject> field_objects;
    std::vector<MapItemMark> items;
    float revival = -1;
    std::vector<MapZako> zako;
    std::vector<MapEnemyObject> enemy_objs;
    // Objectives: markers and the stage-information table.
    std::vector<MapMarker> markers_;
    // Returned on its own and not derived from info_objects, so a test that fills that table sets
    // this as well. info_object() does not look at it.
    int info_count = -1;
    std::vector<MapInfoObject> info_objects;
    std::vector<int> info_gone;  // objects that vanished
    // Stage-object sets, items by key, arms records (alternates at 10000 + index).
    std::vector<MapSetObject> sets[MAP_SET_COUNT];
    std::map<int, std::vector<MapItem>> items_by_key;
    std::map<int, MapArms> arms_;


    MapRule rule() override { return rule_; }
    int own_player() override { return own; }
    bool player(int id, MapPlayer& out) override {
        // Both ids stand for the own player: with own = 5, player(-2) reads players[5]. The range
        // check comes after this step so that own = -1 is turned down instead of being used as an
        // index.
        if (id == -2 || id == -3) id = own;
        if (id < 0 || id >= 24) return false;
        out = players[size_t(id)];
        return true;
    }
    int machine_count() override { return int(machines.size()); }
    bool machine_at(int i, MapMachine& out) override {
        if (i < 0 || i >= int(machines.size())) return false;
        out = machines[size_t(i)];
        return true;
    }
    int field_object_count() override { return int(field_objects.size()); }
    bool field_object_at(int i, MapFieldObject& out) override {
        if (i < 0 || i >= int(field_objects.size())) return false;
        out = field_objects[size_t(i)];
        return true;
    }
    bool field_object_by_key(int32_t key, MapFieldObject& out) override {
        // The first entry with the key wins when a test adds duplicates.
        for (const MapFieldObject& f : field_objects)
            if (f.key == key) return out = f, true;
        return false;
    }
    int item_marks(MapItemMark* out, int max) override {
        int n = 0;
        // The result is the number written, not the number held: five marks with max = 3 give 3.
        for (const MapItemMark& m : items)
            if (n < max) out[n++] = m;
        return n;
    }
    float boss_revival_in() override { return revival; }
    int zako_units(MapZako* out, int max) override {
        int n = 0;
        for (const MapZako& z : zako)
            if (n < max) out[n++] = z;
        return n;
    }
    int enemy_objects(MapEnemyObject* out, int max) override {
        int n = 0;
        for (const MapEnemyObject& o : enemy_objs)
            if (n < max) out[n++] = o;
        return n;
    }
    int markers(MapMarker* out, int max) override {
        int n = 0;
        for (const MapMarker& m : markers_)
            if (n < max) out[n++] = m;
        return n;
    }
    int info_object_count() override { return info_count; }
    bool info_object(int n, MapInfoObject& out) override {
        // An index listed in info_gone is reported missing while its entry stays in info_objects,
        // so the objects after it keep their numbers.
        for (int g : info_gone)
            if (g == n) return false;
        if (n < 0 || n >= int(info_objects.size())) return false;
        out = info_objects[size_t(n)];
        return true;
    }
    // An unknown set counts as empty, which keeps the index inside the sets array.
    int set_count(int set) override { return set >= 0 && set < MAP_SET_COUNT ? int(sets[set].size()) : 0; }
    bool set_object(int set, int n, MapSetObject& out) override {
        if (set < 0 || set >= MAP_SET_COUNT || n < 0 || n >= int(sets[set].size())) return false;
        out = sets[set][size_t(n)];
        return true;
    }
    int items_of_key(int key, MapItem* out, int max) override {
        int n = 0;
        auto it = items_by_key.find(key);
        if (it == items_by_key.end()) return 0;
        for (const MapItem& i : it->second)
            if (n < max) out[n++] = i;
        return n;
    }
    int items_of_owner(int owner, MapItem* out, int max) override {
        int n = 0;
        // Items come out by ascending key, then in the order they were added under that key. Owner
        // -1 matches items of any owner.
        for (const auto& k : items_by_key)
            for (const MapItem& i : k.second)
                if ((owner == -1 || i.owner == owner) && n < max) out[n++] = i;
        return n;
    }
    bool arms(int id, bool alt, MapArms& out) override {
        // The alternate of id 7 is looked up at 10007. There is no fallback to the plain record,
        // so an alternate that was not filled in returns false.
        auto it = arms_.find(alt ? 10000 + id : id);
        if (it == arms_.end()) return false;
        out = it->second;
        return true;
    }
};
