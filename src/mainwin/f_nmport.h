#pragma once

// The portfolio record dialog "dlgNewModPort": "New Portfolio" and "Modify Portfolio Info".

void ShowNewPort();
// Filled from the current portfolio.
void ShowModPort();
// The dialog's OK: saves through the portfolio store; a refused save brings the dialog back with
// what the user typed.
void NewModPort_OK();
