// The demo robot's part objects, generated: head, torso, arms (with a weapon pod) and legs
// as bevelled blocks and tapered prisms in painted, frame, accent and lamp materials,
// so that the parts assemble into one standing robot, kDemoRobotHeight tall, in the
// skeleton's rest pose. The head and the body ride their slots' bones; the arms and legs are skinned,
// each piece turning with the slot of its joint (shoulder, upper arm, forearm and hand;
// hips, thigh, shin, foot), so the limbs bend at the elbows and knees.
// Each part has three detail levels (one mesh each): chamfered, plain blocks, and plain
// blocks without the small details.
#pragma once
#include <string>

#include "model/objfile_write.h"

// `kind` is "head", "body", "arms" or "legs"; false for any other.
bool robot_part_object(const std::string& name, const std::string& kind, ObjWriteObject& out);
