// The listing of the counterbored-holes example, chunk by chunk, as the
// Shift-JIS bytes the report must produce. Default settings; selected: three
// equal counterbored holes, each as its 6.6 mm and its 11 mm circle, then two
// coincident circles of diameter 5.
#ifndef ORVELT_TESTS_CORE_REPORT_EXAMPLE_H
#define ORVELT_TESTS_CORE_REPORT_EXAMPLE_H

#include <string>
#include <vector>

inline std::vector<std::string> ExampleListingChunks() {
    return {
        "\nOrvelt ==========================================\n\n",
        "1 \x93\xaf\x8c\x60\x90\x94 3 \x8f\x64\x95\xa1\x90\x94 0 \x93\xaf\x90\x53\x90\x94 2 ",
        "\x92\xbc\x8c\x61 6.600 ",
        "\x92\xbc\x8c\x61 11.000 ",
        "\n",
        "2 \x93\xaf\x8c\x60\x90\x94 1 \x8f\x64\x95\xa1\x90\x94 1 \x93\xaf\x90\x53\x90\x94 1 ",
        "\x92\xbc\x8c\x61 5.000 ",
        "\n",
        "\x91\x49\x91\xf0\x90\x94 8 \x96\xa2\x8f\x88\x97\x9d\x90\x94 0\n",
        "\n========================================\n",
    };
}

#endif
