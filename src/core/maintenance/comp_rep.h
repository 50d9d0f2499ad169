#pragma once

// Compress and repair of the data files: the option dialog "dlgCompressRepair" chooses the files,
// the progress dialog "dlgCR_Report" runs the work and reports each file's result.

#include "platform/db/workspace.h"

#include <QString>

#include <cstdint>

// The File menu's "Compress Files..." and "Repair Files...": the option dialog in its mode.
void ShowCompress();
void ShowRepair();

// The option dialog's Compress and Repair buttons: record the choice and show the progress dialog,
// or refuse an empty choice.
void Button_Compress();
void Button_Repair();

// The progress dialog's one timer tick: the run over the chosen files.
void StartCompressRepair();

// Each keeps a backup copy "<name>.bak" beside the file before the file is replaced: a compress once
// its compacted copy is whole (a compress not done leaves the backup as it was), a repair of a file
// whose pages are whole before the repaired file takes its place. The result is 0 when done, 53 for a
// missing file, 70 for a file in use (the open taxpayer file, or a file another program holds) and
// 3056 for a file that cannot be repaired (nothing of it can be read); the file and its copies are
// then as they were. Any other failure goes to the error handler, and its number is the result. The
// replace step may be given for tests.
//
// A damaged file, or one whose compaction fails in any way, is not compressed: the result is 3343,
// the file and its backup stay as they were, and refusal (when given) says so and points to Repair.
std::int16_t CompressFile(const QString& P, DBEngine::ReplaceFile replace = nullptr,
                          QString* refusal = nullptr);
// The file is rebuilt from the program's template of its kind and version with every row it still
// holds that the program can read (DataFileRepair). A damaged file never becomes the backup, which may
// be the last sound copy: it is kept as it was under a name of its own, "<name> damaged
// <yyyy-mm-dd>.bak" (with " (2)" and on when that is taken), which no later compress or repair
// replaces, as is a file whose rows were not all read. loss (when given) then tells which tables lost
// how many rows, which rows, which securities' totals to check, and the kept file's name; it stays
// empty when every row was read.
std::int16_t RepairFile(const QString& P, DBEngine::ReplaceFile replace = nullptr, QString* loss = nullptr);

// True for the numbers the run reports per file (53, 70, 3056).
bool HandleCompRepError(int number);

// Start-up, before the central file is opened: when it is damaged, asks whether to repair it and
// does on Yes. A file left damaged, declined or not repairable, is not written to: the damage is
// reported and the program ends.
void OfferCentralRepair(const QString& sPath);
