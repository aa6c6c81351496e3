// tessmold.cpp: the conversion core.
#include "tessmold.hpp"

#include "picture.hpp"

namespace tessmold {

std::string mainfunc(const std::string& picpath, const std::string& voxpath, int w1, int d1,
                     bool removehide)
{
    (void)w1, (void)d1, (void)removehide;
    decodepicture(readfile(picpath));
    throw error("conversion not built yet: " + voxpath);
}

}  // namespace tessmold
