#include "mainwin/db_sec.h"
