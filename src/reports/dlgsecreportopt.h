#pragma once

#include "reports/reportoptions.h"

class OptionList;

// "Security Listing Options": the securities of the taxpayer or of the portfolio, by name or symbol.
class DlgSecReportOpt : public ReportOptionDialog
{
    Q_OBJECT

public:
    DlgSecReportOpt();

protected:
    void run(std::int16_t destination) override;

private:
    OptionList* m_listFrom;
    OptionList* m_sortBy;
};
