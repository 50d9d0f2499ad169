#include "mainwin/securityforms.h"
