// The model's name dictionaries holding a test's names: the object and texture
// dictionaries of the object sets, the scene-object dictionary and the sprite dictionary,
// written by the dictionary writer into a temporary storage root and loaded by their owners.
// The storage root stays there until the dictionaries are dropped.
#pragma once
#include <string>

#include "base/dbhd.h"

struct TestNameDicts {
    DbhdEntries objects, textures, props, sprites;
};

class ScopedNameDicts {
public:
    explicit ScopedNameDicts(const TestNameDicts& names);
    ~ScopedNameDicts();
    ScopedNameDicts(const ScopedNameDicts&) = delete;
    ScopedNameDicts& operator=(const ScopedNameDicts&) = delete;

private:
    std::string dir_;
};
