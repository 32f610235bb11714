// Shared between the robot model's update, drawing and hit volumes.
#pragma once
#include "model/robmodel.h"

int rob_model_body_level(const RobModel* m);
