#pragma once

#include "reports/reportoptions.h"

// "Schedule D Options": the scope, the type and the year end of the Schedule D attachment. It
// closes when another window of the program becomes active.
class DlgSchedDOpt : public ReportOptionDialog
{
    Q_OBJECT

public:
    DlgSchedDOpt();

protected:
    void run(std::int16_t destination) override;

private:
    TaxReportChoices m_choices;
};
