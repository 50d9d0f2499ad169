#include "core/bkuprest.h"
