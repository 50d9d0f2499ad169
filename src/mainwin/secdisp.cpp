#include "mainwin/secdisp.h"
