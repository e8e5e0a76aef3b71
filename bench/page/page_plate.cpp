// Writes the 2,000-hole plate of the model benchmark (40 x 50 through holes
// Ø5 on a 10 mm grid in a 510 x 410 x 10 mm plate) as BREP, for the page
// benchmark. Usage: page_plate PATH.brep
#include <cstdio>

#include "model_fixtures.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: page_plate PATH.brep\n");
        return 2;
    }
    model_fixtures::WriteBrep(model_fixtures::GridPlate(40, 50, 10, 5, 10), argv[1]);
    return 0;
}
