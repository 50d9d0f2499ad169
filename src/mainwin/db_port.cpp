#include "mainwin/db_port.h"
