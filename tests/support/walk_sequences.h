// Motion sequences in which the stick walks a robot, for tests on romtool's demo data (its
// motion sequences have no walk transitions): stand, turn, walk, dash and the air
// sequences, one looping motion each; (class, posture) picks the sequence from any other.
// A crouch sequence (posture 1) is reached by no transition: a test places a robot in it.
#pragma once
#include <cstdint>
#include <string>

constexpr uint32_t kWalkCrouchSeq = 10;

// Writes the set with the project's writer, parses it back and installs it; false (with
// the parser's reason in `err` when given) if the file does not parse.
bool install_walk_sequences(std::string* err = nullptr);
