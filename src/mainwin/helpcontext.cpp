#include "mainwin/helpcontext.h"
