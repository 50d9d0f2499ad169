#include "mainwin/sec_sym.h"
