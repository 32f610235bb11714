// The build's paths, given to this unit alone (tests/CMakeLists.txt).
#include "support/test_paths.h"

// Kept for the whole process, past the static destructors: a test's own statics may read them.
#define QVD_TEST_PATH(name, value)                         \
    const std::string& name() {                            \
        static const std::string* p = new std::string(value); \
        return *p;                                         \
    }
QVD_TEST_PATH(test_source_dir, QVD_SOURCE_DIR)
QVD_TEST_PATH(test_binary_dir, QVD_BINARY_DIR)
QVD_TEST_PATH(test_program, QVD_PROGRAM)
QVD_TEST_PATH(test_romtool, QVD_ROMTOOL)
QVD_TEST_PATH(test_cardrd, QVD_CARDRD)
QVD_TEST_PATH(test_gnstand, QVD_GNSTAND)
QVD_TEST_PATH(test_nsstand, QVD_NSSTAND)
QVD_TEST_PATH(test_udpimpair, QVD_UDPIMPAIR)
