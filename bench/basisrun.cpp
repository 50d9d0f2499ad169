/*
 * Runs the basis fill from a command line. readRunOptions and readAnswer parse the arguments.
 * RunFill then opens a BasisSession on the taxpayer file and copies a fresh report file from the
 * template. It sets the global report file, the current portfolio and the current symbol, and
 * registers a driver that answers the sell method dialog from the --answer options. Finally it
 * times the fill and prints the row counts of five report tables. The session must be open before
 * the copy, because gsReportTemplate is set by the session's constructor.
 */
#include "basisrun.h"

#include "basissession.h"
#include "basistiming.h"

#include "core/shell/lq1.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "platform/ui/forms.h"
#include "sales/dlgmethodform.h"
#include "sales/salesforms.h"
#include "sales/sellmeth.h"

#include <QFile>
#include <QHash>

#include <cstdio>
#include <optional>

namespace {

// Answers of the method prompt by symbol: the method, and whether its option is ticked.
struct Answer
{
    std::int16_t method;
    bool all;
};

struct RunOptions
{
    QString taxpayer;
    QString report;
    std::optional<std::int16_t> scope;
    QDate yearEnd;
    std::optional<std::int16_t> kind;
    QString port;
    QString symbol;
    QHash<QString, Answer> answers;
};

// Splits at the first '=', so "IBM=2,all" stores IBM as method 2 with the option ticked, and
// "IBM=3" stores method 3 unticked. It refuses a missing '=', an empty symbol, a method outside 0
// to 3 or not a number (as in "IBM="), more than one comma, or a second part other than "all". A
// symbol given twice keeps the later answer.
bool readAnswer(const QString& text, QHash<QString, Answer>& answers)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq <= 0) {
        return false;
    }
    QStringList parts = text.mid(eq + 1).split(QLatin1Char(','));
    bool ok = false;
    const int method = parts.value(0).toInt(&ok);
    if (!ok || method < 0 || method > 3 || parts.size() > 2
        || (parts.size() == 2 && parts[1] != QLatin1String("all"))) {
        return false;
    }
    answers.insert(text.left(eq), { std::int16_t(method), parts.size() == 2 });
    return true;
}

// The first two arguments are the taxpayer and report paths. The rest must come as name and value
// pairs, so a trailing name alone fails. A bad name or value prints "bad option"; a missing
// required option fails silently.
std::optional<RunOptions> readRunOptions(const QStringList& args)
{
    if (args.size() < 2) {
        return std::nullopt;
    }
    RunOptions o;
    o.taxpayer = args[0];
    o.report = args[1];
    for (qsizetype i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) {
            return std::nullopt;
        }
        const QString& name = args[i];
        const QString& value = args[i + 1];
        bool ok = true;
        if (name == QLatin1String("--scope")) {
            const int scope = value.toInt(&ok);
            ok = ok && scope >= 0 && scope <= 2;
            // A scope out of range is still stored here, but the false ok below returns before it
            // is used.
            o.scope = std::int16_t(scope);
        } else if (name == QLatin1String("--kind")) {
            const int kind = value.toInt(&ok);
            ok = ok && kind >= 1 && kind <= 3;
            o.kind = std::int16_t(kind);
        } else if (name == QLatin1String("--year-end")) {
            o.yearEnd = QDate::fromString(value, Qt::ISODate);
            ok = o.yearEnd.isValid();
        } else if (name == QLatin1String("--port")) {
            o.port = value;
        } else if (name == QLatin1String("--symbol")) {
            o.symbol = value;
        } else if (name == QLatin1String("--answer")) {
            ok = readAnswer(value, o.answers);
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "bad option: %s %s\n", qPrintable(name), qPrintable(value));
            return std::nullopt;
        }
    }
    // Scope, kind and year end are required; port and symbol stay empty when not given.
    if (!o.scope || !o.kind || !o.yearEnd.isValid()) {
        return std::nullopt;
    }
    return o;
}

// The method prompt answered from the command line, by the symbol its message names: the method
// chosen and its check box ticked as given, Cancel for a symbol without an answer.
void answerPrompts(ConsoleInteraction& ui, const QHash<QString, Answer>& answers)
{
    // The hash is captured by copy, so the driver keeps its answers after the caller's options are
    // gone.
    ui.drive(QLatin1String(dlgMethodForm::form.name), [answers] {
        using namespace dlgMethodForm;
        const QString message = Forms::Caption(lblMessageLine);
        // The text after the first "Security: " is the symbol, so "Security: IBM" looks up IBM. A
        // message without that marker looks up an empty key, which readAnswer never stores, so it
        // is answered Cancel.
        const auto found = answers.constFind(message.section(QStringLiteral("Security: "), 1));
        std::fprintf(stderr, "[Sell Method] %s: %s\n", qPrintable(message),
                     found == answers.cend() ? "Cancel" : qPrintable(QString::number(found->method)));
        if (found == answers.cend()) {
            Method_Cancel();
            return;
        }
        Forms::SetValue(CSoptMethod, found->method);
        Forms::SetChecked(chkOption1, found->all);
        Method_OK();
    });
}

// Opens the report under a workspace of its own after the fill. An error stops the counting and
// prints the message instead of the rows line.
void printRowCounts(const QString& report)
{
    try {
        Workspace ws(QStringLiteral("Counts"));
        Database db = ws.OpenDatabase(report, false, true);
        QStringList counts;
        for (const char* table : { "BA Info", "BA Secs", "BA Blocks", "BA Trans", "Sched D" }) {
            Recordset rs = db.OpenRecordset(
                SqlStatement(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))),
                dbOpenSnapshot);
            counts << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(rs.Fields(0).toLong());
        }
        std::printf("rows: %s\n", qPrintable(counts.join(QStringLiteral(", "))));
    } catch (const LqError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(report), qPrintable(e.text()));
    }
}

} // namespace

// Returns RunUsage for a wrong command line or a missing taxpayer file, and 1 when the session,
// the report copy or the fill fails.
int RunFill(const QStringList& args)
{
    const std::optional<RunOptions> o = readRunOptions(args);
    if (!o) {
        return RunUsage;
    }
    if (!QFile::exists(o->taxpayer)) {
        std::fprintf(stderr, "no taxpayer file %s\n", qPrintable(o->taxpayer));
        return RunUsage;
    }
    BasisSession session(o->taxpayer);
    if (!session.ok() || !CopyFresh(gsReportTemplate, o->report)) {
        return 1;
    }
    gsReportFile = o->report;
    session.window().UpdateCurrPort(o->port);
    gsCurrSecSymbol = o->symbol;
    registerSalesForms();
    answerPrompts(session.ui(), o->answers);
    Timing timing;
    // Only the fill itself is timed; the session, the copy and the row counts fall outside it.
    const bool done = timedFill(*o->scope, o->yearEnd, *o->kind, &timing);
    std::printf("result: %s\nfill: %.1f ms (processor %.1f ms)\n", done ? "True" : "False",
                timing.wall * 1000, timing.cpu * 1000);
    printRowCounts(o->report);
    return done ? 0 : 1;
}
