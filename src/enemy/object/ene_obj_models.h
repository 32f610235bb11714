// The enemy objects' model entries over the scene-object pool (installed at start-up).
#pragma once
#include <cstdint>

#include "enemy/object/ene_obj.h"

// Fills the model, motion and node entries of the links and the ground line (the field
// collision's segment test); the others are left as they are.
void ene_obj_model_links(EneObjLinks& l);
// The scene-object handle behind an object's model number (0 none, gone or reused).
uint32_t ene_obj_model_handle(int32_t model);
