#include "core/dlgchkfiles.h"
