#include "core/f_fileloc.h"
