#include "core/update.h"
