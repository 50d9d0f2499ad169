/*
 * Builds the environment the program's procedures expect, with no visible windows. The session
 * constructor sets the global paths, installs the console interaction and opens the workspace, the
 * central file and the client file. The destructor closes them and restores the earlier
 * interaction. ConsoleInteraction prints message boxes and runs the driver registered under a
 * dialog's object name. ConsoleWindow is the main window while it exists and answers client and
 * portfolio lookups. CreateTaxpayer is static, so it can make the file before any session opens
 * it.
 */
#include "basissession.h"

#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <cstdio>

namespace {

QString templatePath(const char* name)
{
    return App::path() + QLatin1Char('/') + QLatin1String(name);
}

bool copyTemplate(const char* name, const QString& target)
{
    return CopyFresh(templatePath(name), target);
}

} // namespace

// The target is removed first because QFile::copy does not overwrite an existing file. The owner
// gets write permission so a read-only template's copy can be opened for writing.
bool CopyFresh(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s to %s\n", qPrintable(from), qPrintable(to));
        return false;
    }
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

// Newlines become spaces so each box prints as one line; the answer comes from msgBoxDefaultAnswer
// for the box's style.
int ConsoleInteraction::msgBox(const QString& prompt, int style, const QString& title)
{
    std::fprintf(stderr, "[%s] %s\n", qPrintable(title),
                 qPrintable(QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    return msgBoxDefaultAnswer(style);
}

// The dialog is found by its object name; a null dialog looks up an empty name. Without a driver
// it is never shown, and 0 comes back either way.
int ConsoleInteraction::showModal(QObject* dialog)
{
    const auto found = m_drivers.constFind(dialog ? dialog->objectName() : QString());
    if (found == m_drivers.cend()) {
        return 0;
    }
    auto* widget = qobject_cast<QWidget*>(dialog);
    if (widget) {
        widget->show();
    }
    (*found)();
    if (widget) {
        widget->hide();
    }
    return 0;
}

ConsoleWindow::ConsoleWindow()
{
    setMainWindow(this);
}

ConsoleWindow::~ConsoleWindow()
{
    setMainWindow(nullptr);
}

// The key must be a bracketed field name: "[Client Code]" reads field Client Code from the first
// Client row. It returns empty when the key is unbracketed, the client file is closed, the table
// is empty or an error occurs.
QString ConsoleWindow::GetCurrClientInfo(const QString& key) const
{
    if (!key.startsWith(QLatin1Char('[')) || !key.endsWith(QLatin1Char(']')) || !gdbClient.isOpen()) {
        return QString();
    }
    try {
        Recordset rs = gdbClient.OpenRecordset(QStringLiteral("Client"), dbOpenSnapshot);
        return rs.Eof() ? QString() : rs[key.mid(1, key.size() - 2)].toStringOrEmpty();
    } catch (const LqError&) {
        return QString();
    }
}

QString ConsoleWindow::GetCurrPortInfo(const QString& key) const
{
    // Only the portfolio name and the client code are answered; any other key gives empty.
    if (key == QLatin1String("[Port Name]")) {
        return port;
    }
    return key == QLatin1String("[Client Code]") ? GetCurrClientInfo(key) : QString();
}

// A failed write prints the error and returns false, leaving the copied template at the path.
bool BasisSession::CreateTaxpayer(const QString& path)
{
    if (!copyTemplate("LQ_CLNT.MDB", path)) {
        return false;
    }
    try {
        Workspace ws(QStringLiteral("Create"));
        Database db = ws.OpenDatabase(path);
        Recordset rs = db.OpenRecordset(QStringLiteral("Client"), dbOpenTable);
        rs.AddNew();
        rs[QStringLiteral("Client Name")] = QStringLiteral("Bench Taxpayer");
        rs[QStringLiteral("Sort Name")] = QStringLiteral("Taxpayer, Bench");
        rs[QStringLiteral("Client Code")] = QStringLiteral("BENCH");
        rs[QStringLiteral("2nd Line")] = QStringLiteral(" ");
        rs[QStringLiteral("Year End")] = QDate(2005, 12, 31);
        rs.Update();
        return true;
    } catch (const LqError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(e.text()));
        return false;
    }
}

BasisSession::BasisSession(const QString& taxpayerPath)
    : m_previous(setInteraction(&m_interaction))
{
    const QFileInfo taxpayer(taxpayerPath);
    // Paths end with a slash, and the central file lives beside the taxpayer file.
    gsTaxpayerPath = taxpayer.absolutePath() + QLatin1Char('/');
    gsSSFPath = gsTaxpayerPath;
    gsCentralFile = gsSSFPath + QStringLiteral("CENTRAL.MDB");
    gsClientTemplate = templatePath("LQ_CLNT.MDB");
    gsCentralTemplate = templatePath("LQ_CENT.MDB");
    gsReportTemplate = templatePath("LQ_REPRT.MDB");
    m_window.fileName = taxpayer.fileName();
    // An existing CENTRAL.MDB is reused; if the copy fails, m_ok stays false.
    if (!QFile::exists(gsCentralFile) && !copyTemplate("LQ_CENT.MDB", gsCentralFile)) {
        return;
    }
    try {
        gwsMain = std::make_unique<Workspace>();
        gdbCentral = gwsMain->OpenDatabase(gsCentralFile);
        gdbClient = gwsMain->OpenDatabase(taxpayer.absoluteFilePath());
        // ok() is true only when the workspace and both databases opened.
        m_ok = true;
    } catch (const LqError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(taxpayerPath), qPrintable(e.text()));
    }
}

BasisSession::~BasisSession()
{
    // Both databases are closed and released before the workspace is reset; the earlier
    // interaction comes back last.
    gdbClient.Close();
    gdbClient = Database();
    gdbCentral.Close();
    gdbCentral = Database();
    gwsMain.reset();
    setInteraction(m_previous);
}
