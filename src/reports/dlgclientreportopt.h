#pragma once

#include "reports/reportoptions.h"

class OptionList;

// "Taxpayer Listing Options": the order of the taxpayer listing.
class DlgClientReportOpt : public ReportOptionDialog
{
    Q_OBJECT

public:
    DlgClientReportOpt();

protected:
    void run(std::int16_t destination) override;

private:
    OptionList* m_sortBy;
};
