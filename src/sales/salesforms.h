#pragma once

#include "platform/ui/widgetunit.h"

// Registers the sale dialog, the pick dialog, its number prompt and the sell method prompt with
// Forms, and connects the main window's Sell Shares, Modify Entire Sell and Change Sell Method.
void registerSalesForms();
