#include "core/maintenanceforms.h"
