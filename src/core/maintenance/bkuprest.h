#pragma once

// The notice "dlgBackupRestore": the program keeps no backups of its own; it names the two data
// folders so that the user can back them up with other tools.

// The menu item "Backup Taxpayer To Disk...".
void BackupToDisk();
// The menu item "Restore Taxpayer From Disk...": the same notice.
void RestoreFromDisk();
