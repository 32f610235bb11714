// The family callbacks and the program loader behind shader selection (render only).
#pragma once
#include <cstdint>
#include <string>

int shader_key_blinn(int key);
int shader_key_ground(int key);
int shader_key_refrac(int key);
int shader_key_refracs(int key);
int shader_key_misc2(int key);
int shader_key_mist(int key);
int shader_key_depth(int key);
void shader_end_refrac();
void shader_end_refracs();
void shader_end_misc2();
void shader_end_depth();
// 0 when the text compiled; -1 after printing the driver's error.
int shader_compile_program(int stage, uint32_t gl_name, const char* text);
// The text of one member of the archive; false when it cannot be read.
bool shader_read_program_text(const char* program_name, std::string* out);
// Reads one member of the archive and compiles it; a missing member leaves the program empty.
int shader_load_program(uint32_t gl_name, const char* program_name, int stage);
