// The scene camera the effects read (eye, view, field of view, projection values): the
// primary camera, else the current one, null when neither is in use.
#pragma once

struct Camera;
const Camera* effect_scene_camera();
