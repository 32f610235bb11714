// Process entry: hands the command line to the game.
#include <cstdlib>

#include "app/app_main.h"

int main(int argc, char** argv) {
    int rc = app_main(argc, argv);
    std::exit(rc);
}
