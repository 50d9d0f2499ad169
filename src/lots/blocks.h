#pragma once

// Deleting the selected block: its purchase and every later transaction go with it.

// The main window's Delete Block command; asks first.
void DeleteBlock();
