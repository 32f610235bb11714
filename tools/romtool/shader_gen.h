// Program texts of the shader families: one ARB program per entry of each variant's
// vertex and fragment lists, built from the values the program's name encodes.
#pragma once
#include <string>

// The text of program `index` of the variant's list (stage 0 vertex, 1 fragment);
// empty when the family, variant or index does not exist.
std::string shader_gen_program(int family_id, int variant_index, int stage, int index);
