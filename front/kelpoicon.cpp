#include "kelpoicon.hpp"
