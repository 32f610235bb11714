// Start-up and teardown of the scene-object dictionary and the robot-model task.
#include "model/lifecycle.h"
#include "model/robmodel.h"
#include "model/scnobj.h"

void osodb_load() { oso_dict_load(); }
void osodb_free() { oso_dict_free(); }
void robot_model_task_open() { rob_model_task_open(); }
