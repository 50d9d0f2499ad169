#include "core/db_clnt.h"
