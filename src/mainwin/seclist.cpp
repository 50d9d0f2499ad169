#include "mainwin/seclist.h"
