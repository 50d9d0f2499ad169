#pragma once

// Closes down the program and ends the process. Under a test the process end is only recorded,
// so callers return at once after it.
void ExitProgram();
