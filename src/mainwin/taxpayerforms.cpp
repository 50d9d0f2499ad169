#include "mainwin/taxpayerforms.h"
