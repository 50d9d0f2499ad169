#include "core/zerolen.h"
