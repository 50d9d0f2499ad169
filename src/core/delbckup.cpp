#include "core/delbckup.h"
