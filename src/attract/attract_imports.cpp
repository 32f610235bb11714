// The attract's imports with their real answers.
#include "attract/attract_imports.h"

#include "base/imports_rows.h"
#include "netservice/nupl.h"

// Keeps the defaults and the live table as separate statics, so replacing an entry in
// attract_imports never alters what attract_imports_check measures it against.
const AttractImports& attract_imports_defaults() {
    static const AttractImports t = {nupl_get_link_level};
    return t;
}

AttractImports& attract_imports() {
    static AttractImports t = attract_imports_defaults();
    return t;
}

void attract_imports_check(ImportsRows& r) { r.table_of_defaults("attract", attract_imports(), attract_imports_defaults()); }
