// The field marker's effect: emitters and small scene objects for the marker's states
// (deploying, active, scanning, area effect), a flash ring and spray on demand, two glare
// points, a warning emitter and beep while its time runs out, and the marker model's
// fade. The marker code writes its inputs every frame through the effect id.
#pragma once
#include <cstdint>

#include "effect/effect_manager.h"
#include "effect/effect.h"
#include "effect/fade.h"

uint32_t efc_marker_spawn(const EfcMarkerArgs& a);
bool efc_marker_write(uint32_t id, const EfcMarkerInput& in);
// Features by state: 0 deploy, 1 active, 2 scan, 3 area core, 4 area field (bit mask).
uint32_t efc_marker_features(int state);

enum EfcMarkerEmitter { EME_DEPLOY, EME_ACTIVE, EME_SCAN_SPRAY, EME_SCAN_GLOW, EME_AREA_CORE, EME_AREA_FIELD,
                        EME_FLASH_SPRAY, EME_FLASH_RING, EME_WARNING, EME_COUNT };
enum EfcMarkerObject { EMO_DEPLOY, EMO_AREA_CORE, EMO_AREA_FIELD, EMO_FLASH_RING, EMO_COUNT };

class EfcMarker : public Effect {
public:
    explicit EfcMarker(const EfcMarkerArgs& a) : args(a) {}
    int start() override;
    int update() override;
    int finish() override;

    EfcMarkerArgs args;
    EfcMarkerInput in;
    int32_t state_prev = 0;
    uint32_t events_prev = 0;
    bool warning = false;
    float warning_timer = 0.0f;
    uint32_t features_prev = 0;
    LocatorTriple node[4];  // node 0, attach nodes 17, 18, 20
    float scale_a = 1.0f, scale_b = 1.0f;
    uint32_t emitter[EME_COUNT] = {};
    uint32_t object[EMO_COUNT] = {};
    uint32_t glare_field = 0, glare_flash = 0;
    EfcFade fade;
    float area_ramp = 0.0f;

private:
    bool node_position(int which, float out[3]) const;
};
