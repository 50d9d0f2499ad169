#pragma once

// Included first by every widget header, so that logic code stays free of windows.
#ifdef QUILLON_LOGIC_UNIT
#error "A widget header is included in a logic unit"
#endif
