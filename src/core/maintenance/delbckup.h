#pragma once

// The backup copies ".bak" that compress and repair leave beside the data files, and the dialog
// "dlgDelBackups" that deletes them.

// The menu item "Delete Backup Files...": the dialog, modal.
void ShowDelBackups();

// The dialog's Delete button: deletes CENTRAL.bak and the damaged files "CENTRAL damaged *.bak" that
// repairs kept in the security symbols folder, and every "*.bak" in the taxpayer folder (the kept
// damaged taxpayer files among them), then says whether there was anything to delete.
void DelBackups_Delete();
// The dialog's Notes button: what the backup files are for.
void DelBackups_Notes();
