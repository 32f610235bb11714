// What the objectives ask of the cut-scene player above them: whether field objects may be
// drawn (a cut-scene may hide them). The entry starts as the answer of a game without
// cut-scenes (always); start-up installs the real one (objective_install).
#pragma once

struct ObjectiveImports {
    bool (*objects_visible)();
};

ObjectiveImports& objective_imports();
// Start-up: the real implementations of the layers above.
// Start-up: the real functions, and the check of each entry.
class ImportsRows;
void objective_install();
void objective_imports_check(ImportsRows& rows);
