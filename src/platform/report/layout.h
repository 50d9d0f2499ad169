#pragma once

#include "platform/report/definition.h"
#include "platform/report/document.h"
#include "platform/report/reportdata.h"

#include <QDate>

#include <vector>

namespace report {

// Lays a definition out over its tables, given in the order the definition declares them; the
// definition's expressions are bound to those tables' columns on the way. A field, table or
// aggregate the definition names wrongly raises ReportFileError.
// With a page limit, it stops once that many pages are whole and marks the document incomplete.
ReportDocument layoutReport(ReportDefinition& definition, const std::vector<ReportTable>& tables,
                            const QDate& runDate, int pageLimit = 0);

} // namespace report
