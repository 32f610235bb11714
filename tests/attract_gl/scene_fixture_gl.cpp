// The scene fixture of the attract suite, shared with its drawn tests.
#include "attract/scene_fixture.cpp"  // NOLINT(bugprone-suspicious-include)
