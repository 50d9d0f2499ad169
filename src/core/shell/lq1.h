#pragma once

// The start-up unit: the program's spine and the process-wide state it sets up and tears down.

#include "platform/db/database.h"
#include "platform/db/workspace.h"
#include "platform/settings/fileutil.h"
#include "platform/settings/settings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// Components and the workspace, made by Main and released by ExitProgram.
extern std::unique_ptr<SettingsComponent> goSettings;
extern std::unique_ptr<FileUtilComponent> goFileUtil;
extern std::unique_ptr<Workspace> gwsMain;

// Files and folders. Folders end in "/".
extern QString gsINIFile;
extern QString gsTempPath;
extern QString gsReportFile;
extern QString gsCentralFile;
extern QString gsCentralTemplate;
extern QString gsClientTemplate;
extern QString gsReportTemplate;
extern QString gsCentralName;
extern QString gsSSFPath;
extern QString gsTaxpayerPath;

// The open central file, for the whole run, and the one open taxpayer file, or none.
extern Database gdbCentral;
extern Database gdbClient;

// Settings read from the INI file.
extern bool gbUpdateAll;
extern bool gbRemove0Sec;
extern QString gsBasisYE;
extern bool gbAddSchDRpt;
extern std::int16_t giClientOrder;
extern std::int16_t giSecOrder;
extern std::int16_t giXactScope;
extern QString gsXactStart;
extern QString gsXactEnd;
extern QString gsSchDFye;
extern QString gsExpPath;

// The answer of the start-up check's question: 100 Delete, 101 Create, 102 Ignore, 0 none.
extern std::int16_t giChkFilesChoice;

// The start-up check of the taxpayer files against the central index: leftover "~*.mdb" files go,
// and the user decides about each taxpayer without its file and each file without its taxpayer.
void CheckDBFiles(Database& db);
// The question about a taxpayer whose file is missing.
void ShowNoFile(const QString& sClientName);
// The question about a taxpayer file that no taxpayer names. A file without a Client table is no
// taxpayer file: nothing is asked.
void ShowNoClient(const QString& sPath);
// Adds the file's taxpayer to the central index through the open "ClientInfo" set. A taxpayer code
// that another taxpayer has already is refused with a message; the file is left as it is.
void MakeClientFromFile(Recordset& rsClientInfo, const QString& sPath);

// The program folder, with the templates beside the program.
QString ProgramFolder();
// The user's documents folder, made when missing: printouts and exports are proposed there, never beside
// the program.
QString DocumentsFolder();

// Starts the program: splash, settings, scratch report file, central file, then the main window at
// navigation state 1. Returns once the main window shows, or once start-up has ended the program.
void Main();

// Closes down the program and ends the process. Under a test the process end is only recorded,
// so callers return at once after it.
void ExitProgram();

// The lists that live for the whole run belong to the units that fill them (the shares per block,
// the removed blocks). Each unit registers how its lists are erased, once, and ExitProgram erases
// them all.
void RegisterRunListEraser(void (*erase)());

// Ends the process at once, through the interaction seam. ExitProgram and the data file locations
// dialog end the program through it.
void EndProcess(int exitCode);
// True once this run (from the start of Main) has asked for the process end. In the program the
// process is gone by then; under a test, callers of something that may end the program return when
// it has.
bool ProcessEnded();

// A temporary file the program makes outside its own folders (the Schedule D export's, beside the
// file the user chose) is noted in the per-user store before it is made, so that the start after a
// kill removes it. Forgetting leaves a note that names another file as it is.
void NoteOutsideTemp(const QString& path);
void ForgetOutsideTemp(const QString& path);
// At start-up: removes the noted file, when it is still one of the program's own temporary files,
// and forgets it. Nothing else in its folder is touched.
void RemoveOutsideTemp();

// Creates this run's scratch report file, empty, in the temporary folder under a name no other file
// holds, and returns its full path. Sets gsTempPath.
QString GetUniqueReportName();

// Reads the INI file into the option marks and the settings globals, then sets the data file names
// and folders. Unusable values take their key's default.
void GetINISettings(const QString& iniFile);
// Sets the data file names and the two data folders, and saves the folders in the per-user store.
void SetDBPathsAndNames(const QString& iniFile);
