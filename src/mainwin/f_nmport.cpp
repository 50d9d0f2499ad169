#include "mainwin/f_nmport.h"
