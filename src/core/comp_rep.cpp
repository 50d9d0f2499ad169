#include "core/comp_rep.h"
