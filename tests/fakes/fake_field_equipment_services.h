// Field equipment services for callers' tests: the null answers, with writable tables
// for the questions callers ask most (machines of players, item owners and positions,
// item kind rows) and a list of the command calls made. Install with
// install_field_equipment_services(&fake) and uninstall with null.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "field/field_equipment_services.h"

// An item exists here once its key is in item_owner, whether item_create or the test put it there.
// Lookups that miss give a fixed answer and add no entry.
class FakeFieldEquipmentServices : public NullFieldEquipmentServices {
public:
    std::map<PlayerId, Key> machine_by_player;
    std::map<Key, int> machine_class;
    std::map<Key, PlayerId> item_owner;
    std::map<Key, Vec3> item_pos;
    std::map<int, ItemKindRow> kind_rows;
    std::map<std::pair<int, int>, int> counts;  // (owner, definition) -> count
    // Goes up by one per item created without a handle: the first gets 0x20000000, the next
    // 0x20000001.
    Key next_key = 0x20000000;
    std::vector<std::string> calls;

    Key machine_of_player(PlayerId p) override {
        auto i = machine_by_player.find(p);
        return i == machine_by_player.end() ? -1 : i->second;
    }
    int machine_type_class(Key k) override {
        auto i = machine_class.find(k);
        return i == machine_class.end() ? 3 : i->second;
    }
    // `out` is left untouched when the key is unknown; when found, the handle carries the key and
    // a null pointer.
    bool item_find(Key k, Handle& out) override {
        if (!item_owner.count(k)) return false;
        out = {k, nullptr};
        return true;
    }
    PlayerId item_owner_player(Key k) override {
        auto i = item_owner.find(k);
        return i == item_owner.end() ? -1 : i->second;
    }
    Key item_create(const ItemCreate& c) override {
        calls.push_back("item_create " + std::to_string(c.kind));
        // A handle other than -1 becomes the key and uses up no new one. Creating again with the
        // same handle replaces owner and position, but the count still rises.
        const Key k = c.handle != -1 ? c.handle : next_key++;
        item_owner[k] = c.owner;
        item_pos[k] = c.position;
        ++counts[{c.owner, c.kind}];
        return k;
    }
    int item_count_of(int owner, int kind) override {
        auto i = counts.find({owner, kind});
        return i == counts.end() ? 0 : i->second;
    }
    // Points into the map, so it stays valid until that row is erased.
    const ItemKindRow* item_kind_row(int row) override {
        auto i = kind_rows.find(row);
        return i == kind_rows.end() ? nullptr : &i->second;
    }
    // Only logged: items and counts stay as they were.
    void item_trim_owner_kind(int owner, int kind, int n) override {
        calls.push_back("item_trim " + std::to_string(owner) + " " + std::to_string(kind) + " " + std::to_string(n));
    }
    // Logged even for an unknown key, which then answers false.
    bool item_trigger(int, int owner, int, Key k) override {
        calls.push_back("item_trigger " + std::to_string(owner) + " " + std::to_string(k));
        return item_owner.count(k) != 0;
    }
    void item_set_detected(Key k, PlayerId p, float) override {
        calls.push_back("item_set_detected " + std::to_string(k) + " " + std::to_string(p));
    }
    void item_hit(const HitArgs& h) override { calls.push_back("item_hit " + std::to_string(h.key)); }
    void on_form(int, AbstractNetForm&) override { calls.push_back("on_form"); }
};
