#pragma once

// A taxpayer open with its portfolios, the scratch report file of the run, and the reports caught
// on their way to the user: each is kept, and written as a PDF into the test build folder.

#include "../mainwin/securities/secfiles.h"
#include "platform/report/document.h"
#include "reports/c_rnrpt.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

struct CaughtReport
{
    report::DocumentPtr document;
    QString caption;
    bool printed = false;
    // Every text of every page, in order.
    QStringList texts() const;
    // Every line of every page in order, each as its texts from left to right joined by "|".
    QStringList lines() const;
};

// The texts of a laid-out report that picks chooses and that do not lie on one line at the size of
// the definition's font (wrapped onto more lines, or printed smaller), each with its height and
// size; empty when every one does.
QStringList offOneLine(const report::ReportDocument& document, const QString& definitionFile,
                       const std::function<bool(const QString&)>& picks);

class CatchReports : public ReportOutput
{
public:
    // A report that comes in parts is completed at once.
    void view(report::DocumentPtr document, report::Completion rest, const QString& caption) override;
    void print(report::DocumentPtr document, const QString& caption) override;
    QList<CaughtReport> caught;
};

struct ReportWorld : SecFiles
{
    ReportWorld();
    ~ReportWorld();

    // "field|field|..." of every row of a scratch table, in the order written.
    QStringList scratchRows(const QString& table, const QStringList& fields) const;
    // Writes the last caught report as a PDF into the test build folder.
    void writePdf(const QString& name) const;

    QTemporaryDir temp;
    CatchReports reports;
    ReportOutput* previousOutput = nullptr;
};
