#include "core/db_cent.h"
