#include "reports/c_rnrpt.h"

#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "platform/db/lqerror.h"
#include "platform/report/report.h"
#include "platform/ui/interaction.h"

#include <memory>
#include <optional>

namespace {

constexpr int FirstPages = 1;

ReportOutput*& installedOutput()
{
    static ReportOutput* output = nullptr;
    return output;
}

// The application-wide hourglass while a report is made, and the default pointer on every way out.
class ReportPointer
{
public:
    ReportPointer() { ui().setMousePointer(MousePointer::Hourglass); }
    ~ReportPointer() { ui().setMousePointer(MousePointer::Default); }
    ReportPointer(const ReportPointer&) = delete;
    ReportPointer& operator=(const ReportPointer&) = delete;
};

} // namespace

ReportOutput* setReportOutput(ReportOutput* output)
{
    ReportOutput* previous = installedOutput();
    installedOutput() = output;
    return previous;
}

void RunReport(const QString& sReportPath, const QString& sDataPath, std::int16_t iDestination,
               const QString& sCaption)
{
    std::optional<ReportPointer> pointer(std::in_place);
    try {
        std::unique_ptr<report::Report> crxReport = report::Report::Open(sReportPath);
        if (!crxReport) {
            MsgBox(QStringLiteral("The report engine found nothing to lay out while ")
                   + QStringLiteral("trying to run: ") + sCaption);
            return;
        }
        for (int i = 0; i < crxReport->Tables().size(); ++i) {
            crxReport->SetLocation(i, sDataPath);
        }
        ReportOutput* output = installedOutput();
        if (!output) {
            throwError(Err::ObjectInvalid, QStringLiteral("No report viewer is installed."));
        }
        if (iDestination == REPORT_PRINT) {
            const report::DocumentPtr document = crxReport->Run(Today());
            // The print dialog is the user's: neither the hourglass nor the caller's wait text stays
            // over it; printing shows its own hourglass.
            pointer.reset();
            ClearHelpBar();
            output->print(document, sCaption);
        } else {
            // The first page shows at once; a long report's other pages follow.
            report::Completion rest;
            const report::DocumentPtr first = crxReport->Run(Today(), FirstPages, &rest);
            output->view(first, std::move(rest), sCaption);
        }
    } catch (const LqError& e) {
        ui().setMousePointer(MousePointer::Default);
        ErrorExit(e, "RunReport");
    }
}
