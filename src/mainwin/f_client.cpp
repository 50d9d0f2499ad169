#include "mainwin/f_client.h"
