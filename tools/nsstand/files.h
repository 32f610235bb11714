// Collected-files chunks received by the stand-in title server.
#pragma once
#include <string>

class I_NetDataCmd;

// Keeps the chunk of a File request under `dir` (when given) and fills the answer's
// next wanted position.
void nsstand_take_file(const I_NetDataCmd& request, I_NetDataCmd* response, const std::string& dir);
