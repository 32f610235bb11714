// What the follow camera reads of a robot's controller: its position, the weapons it holds
// and uses, and the scope's zoom (an import of the renderer's camera-control task).
#pragma once

struct CmacRobotView;

// Fills the controller's part of `out` for player `id`; nothing without a controller.
void robctrl_camera_view(int id, CmacRobotView* out);
