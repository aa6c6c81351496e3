#include "pathtext.hpp"
