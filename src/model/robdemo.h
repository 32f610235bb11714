// The demo robot view (test start-up only): one robot of the demo data walks back and
// forth on the ground in front of a fixed camera.
#pragma once

void rob_demo_open();
