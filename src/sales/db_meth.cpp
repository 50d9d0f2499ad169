#include "sales/db_meth.h"
