#pragma once

#include "reports/reportoptions.h"

class DateBox;
class OptionList;

// "Transaction Listing Options": the scope and the date range of the transaction listing.
class DlgTransListing : public ReportOptionDialog
{
    Q_OBJECT

public:
    DlgTransListing();

protected:
    void run(std::int16_t destination) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OptionList* m_select;
    DateBox* m_begDate;
    DateBox* m_endDate;
};
