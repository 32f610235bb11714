// Start-up: the robot assembly's chip effects.
#include "attract/attract_install.h"
#include "attract/robot_assembly.h"

void attract_install() {
    // The robot assembly's chip effects: the rows of the customise chip table.
    robot_assembly_set_chip_source(robot_assembly_table_chip_effect);
}
