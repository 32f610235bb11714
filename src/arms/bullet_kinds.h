// Inside the weapons module: the operations of bullet kinds 7..13 for the behaviour table.
#pragma once

struct BulletWork;
struct BulletPool;

void bullet_angles_from_dir(BulletWork& b);   // pitch and yaw from the direction
void bk_strike_start(BulletWork& b, BulletPool& p);
void bk_strike_update(BulletWork& b, BulletPool& p);
void bk_missile_start(BulletWork& b, BulletPool& p);
void bk_missile_update(BulletWork& b, BulletPool& p);
void bk_missile_end(BulletWork& b, BulletPool& p);
void bk_artillery_start(BulletWork& b, BulletPool& p);
void bk_artillery_update(BulletWork& b, BulletPool& p);
void bk_burst_start(BulletWork& b, BulletPool& p);
void bk_burst_end(BulletWork& b, BulletPool& p);
void bk_beam_start(BulletWork& b, BulletPool& p);
void bk_beam_update(BulletWork& b, BulletPool& p);
void bk_beam_end(BulletWork& b, BulletPool& p);
void bk_field_start(BulletWork& b, BulletPool& p);
void bk_field_update(BulletWork& b, BulletPool& p);
