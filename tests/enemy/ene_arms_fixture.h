// Real arms units for the enemy tests: an arms table in memory holding the enemies' arms (a
// magazine of 30, one shot at a time, the group word a test gives), the arms task that keeps
// the units, a muzzle that stands where the test puts it, and what a test reads of a unit: a
// trigger pulled this frame and where it aims.
#pragma once
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "arms/bullet.h"
#include "arms/arms.h"
#include "arms/arms_internal.h"
#include "arms/armstable.h"
#include "base/task.h"

struct EnemyArms {
    struct Arms {
        int id, group;
        float range = 300.0f;
    };
    // Installs the records (arms id, group word, range) and opens the arms task (once).
    static void open(const std::vector<Arms>& arms) {
        ArmsTableImage img;
        img.records.assign(ARMS_COUNT, arms_record_blank());
        img.alts.assign(ARMS_ALT_COUNT, arms_record_blank());
        for (const Arms& a : arms) {
            ArmsRecord r = arms_record_blank();
            r.mag_size = 30;
            r.spare_mags = 3;
            r.fire_rate = 600;
            r.reload_time = 1.0f;
            r.flags = ARMS_FLAG_IN_USE;
            r.group = a.group;
            r.range = a.range;
            r.bullet_speed = 600.0f;
            r.attr_weight[0] = 100;
            img.records[size_t(a.id)] = r;
        }
        // The task first: its start loads rom/arms.bin of the working directory over whatever
        // table is in memory, so installed before it the records would hold only when the
        // directory has no rom.
        if (!task_head()) task_system_init();
        if (!arms_task_work()) {
            ASSERT_NE(arms_task_open(), nullptr);
        }
        arms_table_install(img);
    }
    static void close() {
        close_all_tasks();
        bullet_pool_attach(nullptr);
        arms_table_clear();
    }
    // Arms units alive in the arms task.
    static int live() {
        ArmsTaskWork* w = arms_task_work();
        int n = 0;
        if (w && w->units)
            for (const ArmsUnit& u : *w->units) n += u.in_use != 0;
        return n;
    }
    // The trigger was pulled, or a shot launched at a point, since the last `clear` (aimed at
    // a point: `aimed`).
    static bool pulled(const ArmsUnit* u) { return u && (u->flags & (aflag::FIRE_REQ | aflag::AIM_VALID)); }
    static bool aimed(const ArmsUnit* u) { return pulled(u) && (u->flags & aflag::AIM_VALID); }
    static void clear(ArmsUnit* u) {
        if (u) u->flags &= ~(aflag::FIRE_REQ | aflag::EDGE | aflag::AIM_VALID);
    }
    // Whether the unit aims from the muzzle at the point.
    static bool aims_at(const ArmsUnit* u, const Vec3& point) {
        if (!aimed(u)) return false;
        Vec3 d{point.x - muzzle.x, point.y - muzzle.y, point.z - muzzle.z};
        const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (!(l > 0)) return false;
        const Vec3& a = u->aim_dir;
        return std::fabs(a.x - d.x / l) < 1e-4f && std::fabs(a.y - d.y / l) < 1e-4f && std::fabs(a.z - d.z / l) < 1e-4f;
    }
    // Gives every block of the unit the test's muzzle (a model-less boss declines its nodes).
    static void give_muzzle(ArmsUnit* u) {
        if (!u) return;
        MuzzleRef m;
        m.count = 1;
        m.cb[0] = [](uint32_t, uint8_t, Mat4* out) {
            if (out) {
                mat_identity(*out);
                out->m[3] = muzzle.x, out->m[7] = muzzle.y, out->m[11] = muzzle.z;
            }
            return true;
        };
        for (int i = 0; i < u->slot_count; ++i) arms_unit_set_muzzle(i, m, &u);
    }
    // Bullets launched since the pool was attached (a pool of the fixture's on first use; the
    // bullets are never stepped, so they stay).
    static int bullets() {
        static BulletPool pool;
        if (!bullet_pool()) {
            bullet_pool_reset(pool);
            bullet_pool_attach(&pool);
        }
        return int(bullet_pool()->live);
    }
    inline static Vec3 muzzle{0, 0, 0};
};
