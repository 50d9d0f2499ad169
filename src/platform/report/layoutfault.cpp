/*
 * Turns definition faults into errors naming the definition's file and line.
 */
#include "platform/report/layoutfault.h"

#include "platform/db/lqerror.h"

namespace report {

void failAt(const ReportDefinition& def, int line, const QString& message)
{
    throwDamagedAt(def.fileName, line, message);
}

Value evaluateAt(const ReportDefinition& def, const Expr& e, const EvalContext& context, int line)
{
    try {
        return e.evaluate(context);
    } catch (const LqError& error) {
        // A ReportFileError passes through unchanged; any other database error is reported at this
        // line.
        if (error.number() == ReportFileError) {
            throw;
        }
        failAt(def, line, error.text());
    }
}

} // namespace report
