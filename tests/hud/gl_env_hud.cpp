// The 2D tests' headless window and file root, shared with the map tests.
#include "ui2d/gl_env_2d.cpp"
