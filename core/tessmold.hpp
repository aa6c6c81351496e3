// tessmold.hpp: the conversion core. (Placeholder: the core's owner writes the full header.)
#pragma once

#include <stdexcept>
#include <string>

namespace tessmold {

// Every failure of a conversion is one of these; the message says what failed.
struct error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Converts the three-view picture at `picpath` into the VOX file `voxpath`; returns `voxpath`.
std::string mainfunc(const std::string& picpath, const std::string& voxpath, int w1, int d1,
                     bool removehide);

}  // namespace tessmold
