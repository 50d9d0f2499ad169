#pragma once

// A fault of a definition found while it is laid out, named by the definition's file and line.
// Internal to the report layout.

#include "platform/report/definition.h"
#include "platform/report/expression.h"

#include <QString>

namespace report {

[[noreturn]] void failAt(const ReportDefinition& def, int line, const QString& message);

// The expression's value; a value it cannot compute fails the definition at the line.
Value evaluateAt(const ReportDefinition& def, const Expr& e, const EvalContext& context, int line);

} // namespace report
