#include "dpiaware.hpp"
