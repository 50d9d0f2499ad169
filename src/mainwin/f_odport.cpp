#include "mainwin/f_odport.h"
