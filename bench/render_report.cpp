// render_report DEFINITION DATAFILE OUT.pdf: lays the report out over the data file, writes the PDF,
// and prints the page count and the time each step took.

#include "platform/db/lqerror.h"
#include "platform/db/workspace.h"
#include "platform/report/report.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    DBEngine::Start();
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // The list includes the program name, so 4 entries means three operands.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: render_report DEFINITION DATAFILE OUT.pdf\n");
        return 2;
    }
    try {
        QElapsedTimer timer;
        timer.start();
        // A null report means the definition has nothing to lay out, which is reported as an error
        // rather than producing an empty PDF.
        std::unique_ptr<report::Report> rpt = report::Report::Open(args.at(1));
        if (!rpt) {
            std::fprintf(stderr, "%s defines nothing to lay out\n", qPrintable(args.at(1)));
            return 1;
        }
        // Every table the report reads is pointed at the one data file given.
        for (int i = 0; i < rpt->Tables().size(); ++i) {
            rpt->SetLocation(i, args.at(2));
        }
        const report::DocumentPtr doc = rpt->Run(QDate::currentDate());
        // The layout time covers opening the definition, setting locations and Run.
        const qint64 layoutMs = timer.elapsed();
        // The timer is restarted so the PDF figure counts only writePdf.
        timer.restart();
        QString error;
        if (!doc->writePdf(args.at(3), &error)) {
            std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(args.at(3)), qPrintable(error));
            return 1;
        }
        std::printf("pages: %d\nlayout (read and lay out every page): %lld ms\npdf: %lld ms\n",
                    doc->pageCount(), layoutMs, timer.elapsed());
        return 0;
    } catch (const LqError& e) {
        std::fprintf(stderr, "error %d: %s\n", e.number(), qPrintable(e.text()));
        return 1;
    }
}
