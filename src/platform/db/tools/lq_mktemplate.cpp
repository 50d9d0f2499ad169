// Build tool: turns a schema script of resources/ into the data file beside the program.

#include "platform/db/lqerror.h"
#include "platform/db/templatebuilder.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

// Returns 2 for a wrong argument count, 1 when the script cannot be opened or buildDataFile raises
// an LqError (its number and text printed), and 0 otherwise.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // arguments() counts the program itself, so three entries means exactly the script and the
    // output path.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: lq_mktemplate <schema.sql> <output.MDB>\n");
        return 2;
    }
    QFile script(args[1]);
    if (!script.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "lq_mktemplate: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    try {
        buildDataFile(QString::fromUtf8(script.readAll()), args[2]);
    } catch (const LqError& e) {
        std::fprintf(stderr, "lq_mktemplate: %s: error %d: %s\n", qPrintable(args[1]), e.number(),
                     qPrintable(e.text()));
        return 1;
    }
    return 0;
}
