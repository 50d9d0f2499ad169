#pragma once

#include "reports/reportoptions.h"

class QCheckBox;

// "Basis Analysis Options": the scope, the type and the year end of the basis analysis, whether it
// leaves out securities without shares, and whether the Schedule D attachment comes with it. It
// stays open while the user works in other windows.
class DlgBasisReportOpt : public ReportOptionDialog
{
    Q_OBJECT

public:
    DlgBasisReportOpt();

protected:
    void run(std::int16_t destination) override;

private:
    TaxReportChoices m_choices;
    QCheckBox* m_exclude0;
    QCheckBox* m_schedD;
};
