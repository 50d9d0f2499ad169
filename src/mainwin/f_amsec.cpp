#include "mainwin/f_amsec.h"
