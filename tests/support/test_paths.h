// Where the build put the program, its tools and the demo data, and where the sources are.
// Asked at run time: no other unit holds a path of this checkout, so a clone at another
// path compiles to the same objects (and finds them in the compiler cache).
#pragma once
#include <string>

const std::string& test_source_dir();
const std::string& test_binary_dir();
const std::string& test_program();
const std::string& test_romtool();
const std::string& test_cardrd();
const std::string& test_gnstand();
const std::string& test_nsstand();
const std::string& test_udpimpair();
