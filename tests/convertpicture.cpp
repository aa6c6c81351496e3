// convertpicture: one conversion by the core of this machine's build, for comparing files
// with those of another build. Usage: convertpicture PICTURE VOX W1 D1 REMOVEHIDE(0|1)
#include "tessmold.hpp"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: convertpicture PICTURE VOX W1 D1 REMOVEHIDE\n");
        return 2;
    }
    try {
        tessmold::mainfunc(argv[1], argv[2], std::stoi(argv[3]), std::stoi(argv[4]), std::string(argv[5]) == "1");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "convertpicture: %s\n", e.what());
        return 1;
    }
    return 0;
}
