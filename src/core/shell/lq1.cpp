#include "core/shell/lq1.h"

#include "core/aux1.h"
#include "core/datafiles/db_cent.h"
#include "core/datafiles/db_clnt.h"
#include "core/datafiles/filenames.h"
#include "core/datafiles/query.h"
#include "core/errhndlr.h"
#include "core/maintenance/comp_rep.h"
#include "core/mainwindow.h"
#include "core/shell/dlgchkfilesform.h"
#include "core/shell/f_fileloc.h"
#include "core/shell/frmsplash2form.h"
#include "core/shell/state.h"
#include "platform/db/fileops.h"
#include "platform/db/lqerror.h"
#include "platform/settings/usersettings.h"
#include "platform/ui/app.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <memory>
#include <utility>
#include <vector>

std::unique_ptr<SettingsComponent> goSettings;
std::unique_ptr<FileUtilComponent> goFileUtil;
std::unique_ptr<Workspace> gwsMain;

QString gsINIFile;
QString gsTempPath;
QString gsReportFile;
QString gsCentralFile;
QString gsCentralTemplate;
QString gsClientTemplate;
QString gsReportTemplate;
QString gsCentralName;
QString gsSSFPath;
QString gsTaxpayerPath;

Database gdbCentral;
Database gdbClient;

bool gbUpdateAll = false;
bool gbRemove0Sec = false;
QString gsBasisYE;
bool gbAddSchDRpt = false;
std::int16_t giClientOrder = 1;
std::int16_t giSecOrder = 0;
std::int16_t giXactScope = 0;
QString gsXactStart;
QString gsXactEnd;
QString gsSchDFye;
QString gsExpPath;

std::int16_t giChkFilesChoice = 0;

namespace {

const QString UserStore = QStringLiteral("Orvalle Tax\\LQ");
const QString FileOptions = QStringLiteral("File Options");
const QString LQOptions = QStringLiteral("LQ Options");
const QString Prefs = QStringLiteral("Prefs");
const QString NoDate = QStringLiteral("  /  /    ");
const QString OutsideTemp = QStringLiteral("Outside Temp");

// The runtime's "file already exists".
constexpr int FileAlreadyExists = 58;

// The INI keys of the Options menu's check marks, in the order the shutdown writes them.
const std::pair<QString, QString> OptionKeys[] = {
    { QStringLiteral("HelpBar"), QStringLiteral("mnuHelpBar") },
    { QStringLiteral("OpenOnlyPort"), QStringLiteral("mnuOpenOnlyPort") },
    { QStringLiteral("ToolBar"), QStringLiteral("mnuShowToolbar") },
    { QStringLiteral("ToolTips"), QStringLiteral("mnuShowToolTips") },
    { QStringLiteral("Recalc Shares"), QStringLiteral("mnuRecalcShares") },
};

struct RunState
{
    bool processEnded = false;
    int endRequests = 0;
    bool exiting = false;
    // The shutdown writes the settings back only when they were all read: a start-up that failed
    // half-way would otherwise overwrite the user's settings with blanks.
    bool settingsRead = false;
    // The scratch file this run created; the shutdown deletes no other file.
    QString scratchFile;
};

RunState& run()
{
    static RunState state;
    return state;
}

SettingsComponent& settings()
{
    if (!goSettings) {
        throwError(Err::ObjectInvalid, QStringLiteral("The settings component is not available."));
    }
    return *goSettings;
}

FileUtilComponent& fileUtil()
{
    if (!goFileUtil) {
        throwError(Err::ObjectInvalid, QStringLiteral("The file utility component is not available."));
    }
    return *goFileUtil;
}

// Whole numbers as the INI file keeps them: " 0", " 1", "-1".
QString iniNumber(int value)
{
    return value < 0 ? QString::number(value) : QLatin1Char(' ') + QString::number(value);
}

QString iniYesNo(bool value)
{
    return iniNumber(value ? -1 : 0);
}

// A choice among 0..last; any other value takes the key's default.
std::int16_t readChoice(const QString& key, std::int16_t defaultValue, int last)
{
    const std::int32_t value = settings().GetINILong(Prefs, key, defaultValue);
    return value >= 0 && value <= last ? static_cast<std::int16_t>(value) : defaultValue;
}

bool readYesNo(const QString& section, const QString& key, bool defaultValue)
{
    return settings().GetINILong(section, key, defaultValue ? -1 : 0) != 0;
}

// The per-user folder wins over the INI file's; a folder given nowhere takes the key's default.
QString chooseFolder(const QString& user, const QString& ini, const QString& defaultFolder)
{
    QString folder = !user.trimmed().isEmpty() ? user : !ini.trimmed().isEmpty() ? ini : defaultFolder;
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString lockFileOf(const QString& dataFile)
{
    return dataFile.chopped(4) + QStringLiteral(".LDB");
}

QString journalOf(const QString& dataFile)
{
    return dataFile + QStringLiteral("-journal");
}

// A name whose file, lock file or journal is there belongs to someone else: a journal left beside
// a new file of that name would be rolled back into it.
bool scratchNameTaken(const QString& path)
{
    const FileUtilComponent& files = fileUtil();
    return files.FileExists(path) || files.FileExists(lockFileOf(path)) || files.FileExists(journalOf(path));
}

bool somethingAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Creates the file only when nothing is at its path (a link included); False when something is.
bool createExclusively(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        return true;
    }
    if (somethingAt(path)) {
        return false;
    }
    throwError(
        Err::PathFileAccess,
        QStringLiteral("%1 (%2: %3)").arg(engineErrorText(Err::PathFileAccess), path, file.errorString()));
}

// Copies a file's bytes into the target, which is opened with the given mode. The runtime's numbers:
// 53 for a missing source, 76 for a missing target folder, 75 for any other failure. A target this
// copy created is removed again when the copy fails half-way.
void copyFile(const QString& from, const QString& to, QIODevice::OpenMode targetMode)
{
    if (!QFileInfo(from).isFile()) {
        throwError(Err::FileNotFound);
    }
    if (!QFileInfo(QFileInfo(to).absolutePath()).isDir()) {
        throwError(Err::PathNotFound);
    }
    QFile source(from);
    QFile target(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly | targetMode)) {
        throwError(Err::PathFileAccess);
    }
    constexpr qint64 chunk = 64 * 1024;
    bool ok = true;
    while (ok && !source.atEnd()) {
        const QByteArray bytes = source.read(chunk);
        ok = !bytes.isEmpty() && target.write(bytes) == bytes.size();
    }
    ok = ok && source.error() == QFileDevice::NoError && target.flush();
    if (!ok) {
        if (targetMode.testFlag(QIODevice::NewOnly)) {
            target.remove();
        }
        throwError(Err::PathFileAccess);
    }
}

// Start-up found no central folder: the user designates the data folders. OK there ends the program.
void askForDataFolders()
{
    const QString folder = ProgramFolder();
    MsgBox(QStringLiteral("You need to specify where you want the program ")
               + QStringLiteral("to look for your data files. Client files are ")
               + QStringLiteral("usually in ") + folder + QStringLiteral("/DATA/CLIENT and CENTRAL.MDB ")
               + QStringLiteral("is usually located in ") + folder + QStringLiteral("/DATA/CENTRAL. ")
               + QStringLiteral("Please make sure either these folders exist."),
           vbOKOnly + vbCritical, QStringLiteral("WARNING"));
    RunDlgFileLoc();
}

// Waits until two seconds have passed since the start, so that the splash can be read.
void waitForSplash(const QDateTime& started)
{
    constexpr qint64 minimum = 2000;
    const qint64 elapsed = started.msecsTo(Now());
    if (elapsed >= 0 && elapsed < minimum) {
        ui().wait(static_cast<int>(minimum - elapsed));
    } else if (elapsed < 0) {
        ui().wait(static_cast<int>(minimum)); // the clock was put back meanwhile
    }
}

QList<void (*)()>& runListErasers()
{
    static QList<void (*)()> erasers;
    return erasers;
}

template <typename Step> void skipOnError(Step step)
{
    try {
        step();
    } catch (...) {
        // Shutdown goes on whatever fails.
    }
}

void writeSettingsBack()
{
    if (!goSettings || !run().settingsRead) {
        return;
    }
    SettingsComponent& ini = *goSettings;
    const auto write = [&ini](const QString& section, const QString& key, const QString& text) {
        skipOnError([&] { ini.WriteINIString(section, key, text); });
    };
    for (const auto& [key, item] : OptionKeys) {
        skipOnError([&] {
            if (isMainWindowLoaded()) {
                write(LQOptions, key, iniYesNo(frmMain().OptionMark(item)));
            }
        });
    }
    write(Prefs, QStringLiteral("Basis YE"), gsBasisYE);
    write(Prefs, QStringLiteral("Remove 0 Sec"), iniYesNo(gbRemove0Sec));
    write(Prefs, QStringLiteral("Add Sch D Rpt"), iniYesNo(gbAddSchDRpt));
    write(Prefs, QStringLiteral("Client order"), iniNumber(giClientOrder));
    write(Prefs, QStringLiteral("Sec order"), iniNumber(giSecOrder));
    write(Prefs, QStringLiteral("Xact Scope"), iniNumber(giXactScope));
    write(Prefs, QStringLiteral("Xact Start"), gsXactStart);
    write(Prefs, QStringLiteral("Xact End"), gsXactEnd);
    write(Prefs, QStringLiteral("Sch D fye"), gsSchDFye);
    write(Prefs, QStringLiteral("Exp Path"), gsExpPath);
}

void deleteScratchFiles()
{
    if (!goFileUtil || gsReportFile.isEmpty() || gsReportFile != run().scratchFile) {
        return;
    }
    for (const QString& path : { gsReportFile, lockFileOf(gsReportFile), journalOf(gsReportFile) }) {
        skipOnError([&] {
            if (goFileUtil->FileExists(path)) {
                QFile::remove(path);
            }
        });
    }
}

constexpr Forms::Form ChkFilesForm = dlgChkFilesForm::form;
constexpr std::int16_t ChoiceDelete = 100;
constexpr std::int16_t ChoiceCreate = 101;

// The taxpayer folder's file that a central row's file name names: that very name, else one that
// differs from it only in letter case. Empty when there is none, and for a name that would lead out
// of the folder.
QString fileNamedBy(const QStringList& folderFiles, const QString& fileName)
{
    if (!IsPlainFileName(fileName)) {
        return QString();
    }
    if (folderFiles.contains(fileName)) {
        return fileName;
    }
    for (const QString& name : folderFiles) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return QString();
}

void deleteFile(const QString& path)
{
    if (!QFile::remove(path)) {
        throwError(Err::PathFileAccess, QStringLiteral("Path/File access error: '%1'").arg(path));
    }
}

// Marks a taxpayer's file that waits set aside as live for the rest of the check; a file that cannot
// be marked is one the sweep cannot take either.
void markStuck(std::vector<std::unique_ptr<FileOps::LiveMark>>& marks, const QString& path)
{
    try {
        marks.push_back(std::make_unique<FileOps::LiveMark>(path));
    } catch (const LqError&) {
    }
}

// Undoes what stopped runs left half-written in the taxpayer folder, before any file there is looked
// at: every file's unfinished change is rolled back, and the program's own hidden leftovers go, with
// super-journals no journal needs any more in both data folders. A file whose change cannot be
// undone is named and left alone; its name comes back so that nothing more is asked about it.
QStringList recoverTaxpayerFiles()
{
    QStringList unfinished;
    for (const QString& name : fileUtil().FindFiles(gsTaxpayerPath, QStringLiteral("*.mdb"))) {
        try {
            DBEngine::RecoverFile(gsTaxpayerPath + name);
        } catch (const LqError& e) {
            unfinished << name;
            PointerSaver busy;
            ui().setMousePointer(MousePointer::Default);
            MsgBox(QStringLiteral("The file ") + name
                       + QStringLiteral(" in the Taxpayer folder holds a change that was not finished, and "
                                        "the change cannot be undone now: ")
                       + e.text() + QStringLiteral(" The file has been left as it is."),
                   vbOKOnly + vbInformation, QStringLiteral("Taxpayer File not checked"));
        }
    }
    DBEngine::RemoveLeftovers(gsTaxpayerPath, true);
    DBEngine::RemoveLeftovers(gsSSFPath);
    return unfinished;
}

// The central folder's file named CENTRAL.MDB, the letter case ignored as for taxpayer files: that
// very name when it is there, else the first that matches, else the name to make.
QString centralFileIn(const QString& folder)
{
    const QStringList matches = fileUtil().FindFiles(folder, gsCentralName);
    return folder + (matches.isEmpty() || matches.contains(gsCentralName) ? gsCentralName : matches.first());
}

// Copies a template to a new file that shows under its name only whole; a file made there meanwhile
// by another start of the program is kept. The runtime's numbers: 53 for a missing template, 76
// for a missing folder, 75 for any other failure.
void copyTemplate(const QString& from, const QString& to)
{
    if (!QFileInfo(from).isFile()) {
        throwError(Err::FileNotFound);
    }
    if (!QFileInfo(QFileInfo(to).absolutePath()).isDir()) {
        throwError(Err::PathNotFound);
    }
    FileOps::SiblingTemp made(to);
    made.copyFrom(from);
    QFile::setPermissions(made.path(), QFile::permissions(from) | QFile::ReadOwner | QFile::WriteOwner);
    if (!made.moveTo(to, false) && !QFileInfo::exists(to)) {
        throwError(Err::PathFileAccess);
    }
}

} // namespace

QString ProgramFolder()
{
    return App::path();
}

QString DocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A home without a documents folder would have a dialog propose a file it cannot write.
    QDir().mkpath(folder);
    return folder;
}

void EndProcess(int exitCode)
{
    run().processEnded = true;
    ++run().endRequests;
    ui().endProcess(exitCode);
}

bool ProcessEnded()
{
    return run().processEnded;
}

void NoteOutsideTemp(const QString& path)
{
    SaveSetting(UserStore, FileOptions, OutsideTemp, path);
}

void ForgetOutsideTemp(const QString& path)
{
    if (GetSetting(UserStore, FileOptions, OutsideTemp) == path) {
        SaveSetting(UserStore, FileOptions, OutsideTemp, QString());
    }
}

void RemoveOutsideTemp()
{
    const QString noted = GetSetting(UserStore, FileOptions, OutsideTemp);
    // One that another running program still writes stays noted, for a later start.
    if (!noted.isEmpty() && FileOps::removeTempFile(noted)) {
        ForgetOutsideTemp(noted);
    }
}

void Main()
{
    run() = RunState();
    PointerSaver screenPointer;
    try {
        Forms::SetVisible(frmSplash2Form::form, true);
        DoEvents();

        ui().setMousePointer(MousePointer::Hourglass);
        const QDateTime started = Now();

        goSettings = std::make_unique<SettingsComponent>();
        goFileUtil = std::make_unique<FileUtilComponent>();
        gwsMain = std::make_unique<Workspace>(QStringLiteral("Global"), QStringLiteral("admin"));

        State(0);
        if (ProcessEnded()) {
            return;
        }

        const QString programFile = ProgramFolder() + QLatin1Char('/') + App::exeName();
        gsINIFile = programFile + QStringLiteral(".INI");
        goSettings->SetINIFile(gsINIFile);
        frmMain().SetHelpFile(programFile + QStringLiteral(".HLP"));

        GetINISettings(gsINIFile);
        if (ProcessEnded()) {
            return;
        }

        gsReportFile = GetUniqueReportName();
        if (ProcessEnded()) {
            return;
        }
        copyFile(ProgramFolder() + QLatin1Char('/') + gsReportTemplate, gsReportFile,
                 QIODevice::ExistingOnly | QIODevice::Truncate);

        // What stopped runs left beside the program and the central file goes first.
        DBEngine::RemoveLeftovers(ProgramFolder());
        DBEngine::RemoveLeftovers(gsSSFPath);
        RemoveOutsideTemp();
        gsCentralFile = centralFileIn(gsSSFPath);
        if (!goFileUtil->FileExists(gsCentralFile)) {
            try {
                copyTemplate(ProgramFolder() + QLatin1Char('/') + gsCentralTemplate, gsCentralFile);
            } catch (const LqError& e) {
                if (e.number() != Err::PathNotFound) {
                    throw;
                }
                {
                    // The user works in the dialog, not waits.
                    PointerSaver busy;
                    ui().setMousePointer(MousePointer::Default);
                    askForDataFolders();
                }
                if (ProcessEnded()) {
                    return;
                }
                throw;
            }
        }

        OfferCentralRepair(gsCentralFile);
        if (ProcessEnded()) {
            return;
        }
        OpenCDB(gsCentralFile);
        if (ProcessEnded()) {
            return;
        }
        CheckDBFiles(gdbCentral);
        if (ProcessEnded()) {
            return;
        }
        AddUsage(gdbCentral);
        if (ProcessEnded()) {
            return;
        }

        waitForSplash(started);

        State(CLIENTCLOSED);
        if (ProcessEnded()) {
            return;
        }
        frmMain().RecordSizeAndLayout();
        Forms::Unload(frmSplash2Form::form);

        frmMain().Show();
        DoEvents();
    } catch (...) {
        if (ErrorExit("Main")) {
            ExitProgram();
        }
    }
}

void ExitProgram()
{
    RunState& state = run();
    if (state.exiting) {
        return; // a step of the shutdown failed and its error exit came back here
    }
    state.exiting = true;

    const MousePointer saved = ui().mousePointer();
    skipOnError([] { ui().setMousePointer(MousePointer::Hourglass); });

    writeSettingsBack();
    skipOnError([] {
        if (gdbClient.isOpen()) {
            CloseClientFile();
        }
    });
    skipOnError([] { CloseCDB(); });
    // The workspace and the components are released by closing what they hold: the process ends
    // next, and a caller still unwinding (a transaction guard, an error exit) may refer to them.
    skipOnError([] {
        if (gwsMain) {
            gwsMain->Close();
        }
    });
    deleteScratchFiles();
    for (void (*erase)() : runListErasers()) {
        erase();
    }

    skipOnError([saved] { ui().setMousePointer(saved); });
    state.exiting = false;
    EndProcess(0);
}

void RegisterRunListEraser(void (*erase)())
{
    if (!runListErasers().contains(erase)) {
        runListErasers().append(erase);
    }
}

QString GetUniqueReportName()
{
    try {
        const QTime now = Now().time();
        const QString prefix = QStringLiteral("~LQ") + twoDigits(now.minute());
        gsTempPath = settings().GetTempFolder();
        // The next seconds' names in turn, without waiting for the clock to reach them.
        for (int i = 0; i < 60; ++i) {
            const QString candidate
                = gsTempPath + prefix + twoDigits((now.second() + i) % 60) + QStringLiteral(".MDB");
            if (!scratchNameTaken(candidate) && createExclusively(candidate)) {
                run().scratchFile = candidate;
                return candidate;
            }
        }
        throwError(FileAlreadyExists,
                   QStringLiteral("Every scratch report file name from %1 to %2 is taken. Remove the "
                                  "old %3*.MDB files there, then start the program again.")
                       .arg(gsTempPath + prefix + QStringLiteral("00.MDB"),
                            gsTempPath + prefix + QStringLiteral("59.MDB"),
                            gsTempPath + QStringLiteral("~LQ")));
    } catch (const LqError& e) {
        ErrorExit(e, "GetUniqueReportName");
    }
    return QString();
}

void GetINISettings(const QString& iniFile)
{
    try {
        MainWindow& window = frmMain();
        SettingsComponent& ini = settings();
        const auto mark = [&](const QString& key, const QString& item) {
            window.SetOptionMark(item, ini.GetINILong(LQOptions, key, -1) != 0);
        };

        if (ini.GetINILong(LQOptions, QStringLiteral("ToolBar"), -1) == 0) {
            window.SetOptionMark(QStringLiteral("mnuShowToolbar"), true);
            window.ToggleToolBar();
        }
        mark(QStringLiteral("ToolTips"), QStringLiteral("mnuShowToolTips"));
        if (ini.GetINILong(LQOptions, QStringLiteral("HelpBar"), -1) == 0) {
            window.SetOptionMark(QStringLiteral("mnuHelpBar"), true);
            window.ToggleHelpBar();
        }
        mark(QStringLiteral("Recalc Shares"), QStringLiteral("mnuRecalcShares"));
        mark(QStringLiteral("OpenOnlyPort"), QStringLiteral("mnuOpenOnlyPort"));

        gbUpdateAll = readYesNo(QStringLiteral("LQ Update Options"), QStringLiteral("Update All"), false);

        const int endRequests = run().endRequests;
        SetDBPathsAndNames(iniFile);
        if (run().endRequests != endRequests) {
            return;
        }

        gbRemove0Sec = readYesNo(Prefs, QStringLiteral("Remove 0 Sec"), false);
        gsBasisYE = ini.GetINIString(Prefs, QStringLiteral("Basis YE"), NoDate);
        gbAddSchDRpt = readYesNo(Prefs, QStringLiteral("Add Sch D Rpt"), false);
        giClientOrder = readChoice(QStringLiteral("Client order"), 1, 2);
        giSecOrder = readChoice(QStringLiteral("Sec order"), 0, 1);
        giXactScope = readChoice(QStringLiteral("Xact Scope"), 0, 2);
        gsXactStart = ini.GetINIString(Prefs, QStringLiteral("Xact Start"), NoDate);
        gsXactEnd = ini.GetINIString(Prefs, QStringLiteral("Xact End"), NoDate);
        gsSchDFye = ini.GetINIString(Prefs, QStringLiteral("Sch D fye"), NoDate);
        gsExpPath = ini.GetINIString(Prefs, QStringLiteral("Exp Path"), ProgramFolder());
        run().settingsRead = true;
    } catch (const LqError& e) {
        ErrorExit(e, "GetINISettings");
    }
}

void SetDBPathsAndNames(const QString& /*iniFile*/)
{
    try {
        gsCentralTemplate = QStringLiteral("LQ_CENT.MDB");
        gsClientTemplate = QStringLiteral("LQ_CLNT.MDB");
        gsReportTemplate = QStringLiteral("LQ_REPRT.MDB");
        gsCentralName = QStringLiteral("CENTRAL.MDB");
        gsReportFile = QStringLiteral("REPORT.MDB");

        const QString defaultSSF = ProgramFolder() + QStringLiteral("/DATA/CENTRAL/");
        const QString defaultTaxpayer = ProgramFolder() + QStringLiteral("/DATA/CLIENT/");
        const QString iniSSF = settings().GetINIString(FileOptions, QStringLiteral("SSF Path"), defaultSSF);
        const QString iniTaxpayer
            = settings().GetINIString(FileOptions, QStringLiteral("Taxpayer Path"), defaultTaxpayer);
        const QString userTaxpayer = GetSetting(UserStore, FileOptions, QStringLiteral("Taxpayer Path"));
        const QString userSSF = GetSetting(UserStore, FileOptions, QStringLiteral("SSF Path"));

        gsSSFPath = chooseFolder(userSSF, iniSSF, defaultSSF);
        SaveSetting(UserStore, FileOptions, QStringLiteral("SSF Path"), gsSSFPath);
        gsTaxpayerPath = chooseFolder(userTaxpayer, iniTaxpayer, defaultTaxpayer);
        SaveSetting(UserStore, FileOptions, QStringLiteral("Taxpayer Path"), gsTaxpayerPath);
    } catch (const LqError& e) {
        ErrorExit(e, "SetDBPathsAndNames");
    }
}

void CheckDBFiles(Database& db)
{
    PointerSaver startUpPointer;
    const MousePointer saved = startUpPointer.saved();
    try {
        QueryDef clientInfo = db.QueryDefs(QStringLiteral("ClientInfo"));

        // Taxpayers without their file. A file set aside that cannot go back is the taxpayer's only
        // copy: the leftover sweep below passes it by while it is marked.
        std::vector<std::unique_ptr<FileOps::LiveMark>> stuck;
        {
            Recordset rs = clientInfo.OpenRecordset(dbOpenDynaset);
            const QStringList folderFiles = fileUtil().FindFiles(gsTaxpayerPath, QStringLiteral("*"));
            if (!rs.Eof()) {
                rs.MoveFirst();
            }
            for (; !rs.Eof(); rs.MoveNext()) {
                const QString fileName = rs[CentralFile::Field::FileName].toStringOrEmpty();
                QString found = fileNamedBy(folderFiles, fileName);
                if (found.isEmpty()) {
                    // Set aside by a run that stopped before its row went, made by one that stopped
                    // before it took its name, or set aside by another program deleting it now.
                    const KeptClientFile kept = PutKeptClientFileInPlace(fileName);
                    if (kept.fate == KeptClientFile::Fate::PutBack) {
                        found = fileName;
                    } else if (kept.fate == KeptClientFile::Fate::BeingDeleted) {
                        continue; // the deleting program's
                    } else if (kept.fate == KeptClientFile::Fate::Stuck) {
                        markStuck(stuck, kept.keptPath);
                        PointerSaver told;
                        ui().setMousePointer(MousePointer::Default);
                        StuckClientFileNotice(rs[CentralFile::Field::ClientName].toStringOrEmpty(), fileName,
                                              kept);
                        continue;
                    }
                }
                if (!found.isEmpty()) {
                    if (found != fileName) {
                        // The row names the file as the folder spells it, so that it opens.
                        rs.Edit();
                        rs[CentralFile::Field::FileName] = found;
                        rs.Update();
                    }
                    continue;
                }
                ui().setMousePointer(MousePointer::Arrow);
                giChkFilesChoice = 0;
                ShowNoFile(rs[CentralFile::Field::ClientName].toStringOrEmpty());
                if (ProcessEnded()) {
                    return;
                }
                if (giChkFilesChoice == ChoiceCreate) {
                    OfferClientAnew(db, rs);
                } else if (giChkFilesChoice == ChoiceDelete) {
                    rs.Delete();
                }
                if (ProcessEnded()) {
                    return;
                }
                ui().setMousePointer(saved);
            }
        }

        Recordset rs = clientInfo.OpenRecordset(dbOpenDynaset);

        // Leftovers of interrupted work.
        if (fileUtil().FileExists(gsTaxpayerPath + QStringLiteral("~*.mdb"))) {
            for (const QString& name : fileUtil().FindFiles(gsTaxpayerPath, QStringLiteral("~*.mdb"))) {
                deleteFile(gsTaxpayerPath + name);
            }
        }
        const QStringList unfinished = recoverTaxpayerFiles();

        // Taxpayer files without their taxpayer.
        for (const QString& name : fileUtil().FindFiles(gsTaxpayerPath, QStringLiteral("*.mdb"))) {
            if (name.toUpper().contains(QLatin1String("CENTRAL.MDB")) || unfinished.contains(name)) {
                continue;
            }
            bool indexed = false;
            if (rs.RecordCount() > 0) {
                rs.MoveFirst(); // the scan of the file before left the set at its end
            }
            for (; !rs.Eof(); rs.MoveNext()) {
                if (rs[CentralFile::Field::FileName].toStringOrEmpty().compare(name, Qt::CaseInsensitive)
                    == 0) {
                    indexed = true;
                }
            }
            if (indexed) {
                continue;
            }
            const QString path = gsTaxpayerPath + name;
            ui().setMousePointer(MousePointer::Arrow);
            giChkFilesChoice = 0;
            ShowNoClient(path);
            if (ProcessEnded()) {
                return;
            }
            if (giChkFilesChoice == ChoiceCreate) {
                MakeClientFromFile(rs, path);
            } else if (giChkFilesChoice == ChoiceDelete) {
                deleteFile(path);
            }
            if (ProcessEnded()) {
                return;
            }
            ui().setMousePointer(saved);
        }
        rs.Close();
        clientInfo.Close();
    } catch (const LqError& e) {
        ErrorExit(e, "CheckDBFiles");
    }
}

void ShowNoFile(const QString& sClientName)
{
    try {
        Forms::SetCaption(ChkFilesForm, QStringLiteral("Taxpayer File Missing..."));
        Forms::SetCaption(dlgChkFilesForm::lblNotice,
                          QStringLiteral("There is no Taxpayer File for ") + sClientName
                              + QStringLiteral(". You can:") + CRLF
                              + QStringLiteral("        'Delete' this Taxpayer.") + CRLF
                              + QStringLiteral("        'Create' a Taxpayer File for this Taxpayer.") + CRLF
                              + QStringLiteral("        'Ignore' this Taxpayer for now."));
        Forms::ShowModal(ChkFilesForm);
        Forms::Unload(ChkFilesForm);
    } catch (const LqError& e) {
        Forms::Unload(ChkFilesForm);
        ErrorExit(e, "ShowNoFile");
    }
}

void ShowNoClient(const QString& sPath)
{
    try {
        QString notice;
        bool hasRow = false;
        {
            Database file;
            try {
                file = gwsMain->OpenDatabase(sPath, true, true);
            } catch (const LqError& e) {
                // A damaged file, or one in use elsewhere, must not stop every start of the program:
                // it is named and left alone, and the user can repair it or close it elsewhere.
                if (e.number() != Err::UnrecognizedFormat && e.number() != Err::PermissionDenied
                    && e.number() != Err::ReservedError && e.number() != Err::CannotOpen) {
                    throw;
                }
                MsgBox(QStringLiteral("The file ") + GetFileName(sPath)
                           + QStringLiteral(" in the Taxpayer folder could not be checked: it is damaged, "
                                            "in use by another program, or not a Taxpayer File. The file "
                                            "has been left as it is."),
                       vbOKOnly + vbInformation, QStringLiteral("Taxpayer File not checked"));
                return;
            }
            Recordset client;
            try {
                client = file.OpenRecordset(ClientFile::Table::Client, dbOpenTable);
            } catch (const LqError& e) {
                if (e.number() == Err::ObjectNotFound || e.number() == Err::InputTableNotFound) {
                    return; // no taxpayer file: left alone
                }
                throw;
            }
            hasRow = !client.Eof();
            if (hasRow) {
                client.MoveFirst();
                notice = QStringLiteral("The Taxpayer File for ")
                    + client[ClientFile::Field::ClientName].toStringOrEmpty()
                    + QStringLiteral(" exists, but there is no Taxpayer record.")
                    + QStringLiteral(" You can:") + CRLF
                    + QStringLiteral("        'Delete' this Taxpayer File.") + CRLF
                    + QStringLiteral("        'Create' a Taxpayer for this Taxpayer File.") + CRLF
                    + QStringLiteral("        'Ignore' this Taxpayer File for now.");
            } else {
                notice = QStringLiteral("A Taxpayer File (") + GetFileName(sPath)
                    + QStringLiteral(") has been ")
                    + QStringLiteral("located. Due to missing information in the Taxpayer File ")
                    + QStringLiteral("it can only be 'Deleted' or 'Ignored'.");
            }
            client.Close();
            file.Close();
        }
        Forms::SetCaption(ChkFilesForm, QStringLiteral("Taxpayer Record Missing..."));
        Forms::SetCaption(dlgChkFilesForm::lblNotice, notice);
        Forms::SetEnabled(dlgChkFilesForm::btnCreate, hasRow);
        Forms::ShowModal(ChkFilesForm);
        Forms::Unload(ChkFilesForm);
    } catch (const LqError& e) {
        Forms::Unload(ChkFilesForm);
        ErrorExit(e, "ShowNoClient");
    }
}

void MakeClientFromFile(Recordset& rsClientInfo, const QString& sPath)
{
    try {
        Database file = gwsMain->OpenDatabase(sPath, true, true);
        Recordset client = file.OpenRecordset(ClientFile::Table::Client, dbOpenTable);
        client.MoveFirst();
        const QString name = client[ClientFile::Field::ClientName].toStringOrEmpty();
        const Value code = client[ClientFile::Field::ClientCode].value();
        rsClientInfo.AddNew();
        rsClientInfo[CentralFile::Field::ClientName] = name;
        rsClientInfo[CentralFile::Field::SortName] = CalcSortName(name);
        rsClientInfo[CentralFile::Field::ClientCode] = code;
        rsClientInfo[CentralFile::Field::FileName] = GetFileName(sPath);
        try {
            rsClientInfo.Update();
        } catch (const LqError& e) {
            if (e.number() != Err::DuplicateKey) {
                throw;
            }
            rsClientInfo.CancelUpdate();
            MsgBox(QStringLiteral("The Taxpayer File ") + GetFileName(sPath)
                       + QStringLiteral(" belongs to the Taxpayer Code ") + code.toStringOrEmpty()
                       + QStringLiteral(
                           ", which another Taxpayer already has. The file has been left as it is."),
                   vbOKOnly + vbInformation, QStringLiteral("Taxpayer Code in use!"));
        }
        client.Close();
        file.Close();
    } catch (const LqError& e) {
        if (rsClientInfo.isOpen() && rsClientInfo.EditMode() != dbEditNone) {
            rsClientInfo.CancelUpdate();
        }
        ErrorExit(e, "MakeClientFromFile");
    }
}
