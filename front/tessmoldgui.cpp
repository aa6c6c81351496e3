#include "tessmoldgui.hpp"
