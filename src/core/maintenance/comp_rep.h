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
// 3056 for a file that cannot be repaired; the file and its copies are then as they were, but for
// what SQLite's own recovery of it did when it was taken (a change a stopped program left unfinished
// rolled back), which the note tells. The replace step may be given for tests.
//
// A damaged file, or one whose compaction fails in any way, is not compressed: the result is 3343,
// the file and its backup stay as they were, and refusal (when given) says so and points to Repair.
// A file is damaged also when SQLite's check passes but it does not hold to the program's template
// of its kind and version: its tables' columns, each row as the repair would keep it as it is
// (RepairIdentityFields, RepairRowFaults), the counters' table holding only counters of its tables. A
// row kept as it is with a field to correct (an empty Fee, a type code of no kind) does not refuse it:
// the readers name that row with its command.
// refusal tells a file in use too. Any other failure goes to the error handler, and its number is the
// result.
std::int16_t CompressFile(const QString& P, DBEngine::ReplaceFile replace = nullptr,
                          QString* refusal = nullptr);
// The file is rebuilt from the program's template of its kind and version with every row it still
// holds whose identity reads (DataFileRepair): a field a reader refuses is kept as it is, a text over
// its bound cut to it, and note (or loss) names each such row with the command that corrects it. A damaged
// file never becomes the backup, which may be the last sound copy: it is kept as it was under a name of its
// own, "<name> damaged <yyyy-mm-dd>.bak" (with " (2)" and on when that is taken), which no later compress or
// repair replaces, as is a file whose rows were not all read; a copy kept before that holds the file as it is
// serves again. loss (when given) then tells which tables lost how many rows, which rows, whose sell method
// and which securities' totals to check, and the kept file's name; it stays empty when every row was read.
// Two rows with one unique key are not both kept: the first is, and the other is told as lost. A repair never
// ends the program: whatever stops it (a full disk, an error of SQLite, a copy that cannot be made) is a
// refusal (3056, or 53 or 70), and note (when given) says why and how the file and its copies were left. note
// also tells, of a file whose every row was kept, that it was damaged and where it is kept, and the rows kept
// with a field to correct.
std::int16_t RepairFile(const QString& P, DBEngine::ReplaceFile replace = nullptr, QString* loss = nullptr,
                        QString* note = nullptr);

// True for the numbers the run reports per file (53, 70, 3056).
bool HandleCompRepError(int number);

// Start-up, before the central file is opened: when it is damaged, asks whether to repair it and does
// on Yes. When it cannot be repaired or its repair is declined, the damaged file is not written to:
// what the user can do is told (put a backup in its place, or start with a new central file), and
// the program offers to start with a new one made from the template, the damaged file kept aside
// under a damaged name; declined too, the program ends with the file as it was, and the next start
// asks again.
void OfferCentralRepair(const QString& sPath);

// The central file at sPath kept aside under a damaged name and a new one made from the template in
// its place, each step whole or not there under a kill; the name it is kept under.
QString StartWithNewCentral(const QString& sPath);
