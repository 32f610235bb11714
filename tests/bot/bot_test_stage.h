// The bots' stage in their tests: control points where a test puts them, run by the real
// stage-information and control-point tasks (support/test_points.h), the gates of the real
// field-object task, the stage objects' records, and the battle clock. install() (again after a change) opens them;
// uninstall() closes them.
#pragma once
#include <cstdint>
#include <vector>

struct StgObjWork;

struct BotTestStage {
    struct Point {
        float pos[3] = {};
        float radius = 10.0f;
        uint32_t flags = 0;   // definition flags (closed, home)
        int owner = -1;
        int base_team = -1;   // the team whose base this point is, -1 none
        bool core = false;    // a core of its owner
    };
    // A gate: an upright cylinder standing on its point (10 m high), closed or always open.
    struct Gate {
        float pos[3] = {};
        float radius = 6.0f;
        bool open = false;
    };
    // Another field object of the field-object task (type 1 a sprinkler), standing on its point.
    struct FieldObject {
        float pos[3] = {};
        int type = 1;
    };
    std::vector<Point> points;
    std::vector<Gate> gates;
    std::vector<FieldObject> field_objects;
    float time_left = 300.0f;   // seconds of the battle clock

    void install();
    static void uninstall();
    // The stage-object task's records (opened empty on first use): a test puts its objects
    // (base objects, moving floors) and lines (lift stop pairs) there; uninstall() closes it.
    static StgObjWork& stage_objects();
    // The stage-object task's gas vents (scene events of kind 8): a unit of a vent variant
    // (the stage's own shapes: 0..2 boxes, 3 and 4 spheres, 4 hidden from the bots), and the
    // state (0 safe, 1 warning, 2 venting) of every unit of a variant. No vent model is
    // loaded, so each unit's shape stands at the origin.
    static void add_gas(int variant);
    static void set_gas(int variant, int state);
};
