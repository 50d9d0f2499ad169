/*
 * Collects what a report fill must tell the user and writes the rows of the scratch file's basis
 * tables. Each Add writer appends one row through its table's appender, with the values in the
 * order its Fields list names them. If the engine throws an LqError, the writer passes it to the
 * table's FillReport and returns its false. Show is called once the fill's transaction has ended:
 * it turns the queued notices into message boxes in turn, then hands the kept error, if any, to
 * ErrorExit.
 */
#include "reports/db_rprt.h"

#include "core/datafiles/filenames.h"
#include "core/errhndlr.h"
#include "platform/ui/interaction.h"

namespace F = ReportFile::Field;

// While an error is kept, later errors and their locations are dropped, so Show names the
// procedure that failed first. The constant false lets a catch block end with return Error(...).
bool FillReport::Error(const LqError& error, const char* location)
{
    if (!m_error) {
        m_error = error;
        m_location = location;
    }
    return false;
}

void FillReport::Notice(const QString& prompt, int style, const QString& title)
{
    // Notices are appended in call order and duplicates are kept, so Show presents each one as
    // often as it was queued.
    m_notices.append({ prompt, style, title });
}

void FillReport::Show()
{
    // The list is emptied before any box is shown. A notice queued while a box is up therefore
    // waits for the next Show, and a second Show never repeats these.
    const QList<Box> notices = std::exchange(m_notices, {});
    for (const Box& box : notices) {
        MsgBox(box.prompt, box.style, box.title);
    }
    // The error is taken out before ErrorExit runs, so a later Show does not report it again.
    if (const std::optional<LqError> error = std::exchange(m_error, std::nullopt)) {
        ErrorExit(*error, m_location);
    }
}

QStringList BABlockFields()
{
    // Four fields, matching the four values AddBABlock passes, position by position.
    return { F::SecSymbol, F::PortName, F::BlockID, F::DateAcqrd };
}

QStringList BATransFields()
{
    // Shares comes before SalePrice and TotalShares after it. AddBATrans takes these as dShares,
    // dTotalShares, cSalePrice, and reorders them in its AddRow call to match this list.
    return { F::BlockNo,   F::TransNo,     F::Transaction, F::Date,      F::DateAcqrd, F::Shares,
             F::SalePrice, F::TotalShares, F::Cost,        F::TotalCost, F::Fee,       F::BasisPerShare };
}

QStringList SchedDFields()
{
    return { F::DateAcqrd, F::DateSold, F::Shares,   F::SecSymbol,
             F::SalePrice, F::Cost,     F::GainLoss, F::LongTerm };
}

bool AddBABlock(ReportTable& rs, const QString& sSymbol, const QString& sPortName, const QString& sBlockID,
                const QDate& dtAcqrd)
{
    try {
        rs.Rows.AddRow({ sSymbol, sPortName, sBlockID, dtAcqrd });
        return true;
    } catch (const LqError& e) {
        // Error always returns false, so the writer fails here whether or not an earlier error was
        // already kept.
        return rs.Report->Error(e, "AddBABlock");
    }
}

bool AddBATrans(ReportTable& rs, std::int32_t lBlockNo, std::int32_t lTransNo, const QString& sTransaction,
                const QDate& dtDate, const QDate& dtAcqrd, double dShares, double dTotalShares,
                Currency cSalePrice, Currency cCost, Currency cTotalCost, Currency cFee,
                double dBasisPerShare)
{
    try {
        rs.Rows.AddRow({ lBlockNo, lTransNo, sTransaction, dtDate, dtAcqrd, dShares, cSalePrice, dTotalShares,
                         cCost, cTotalCost, cFee, CCur(dBasisPerShare) });
        return true;
    } catch (const LqError& e) {
        return rs.Report->Error(e, "AddBATrans");
    }
}

bool AddSchedD(ReportTable& rs, const QDate& dtAcqrd, const QDate& dtSold, double dShares,
               const QString& sSymbol, Currency cSalePrice, Currency cCost, Currency cGainLoss,
               std::int16_t iLongTerm)
{
    try {
        // iLongTerm is widened to int for the row, so -1 and 0 are stored unchanged.
        rs.Rows.AddRow({ dtAcqrd, dtSold, dShares, sSymbol, cSalePrice, cCost, cGainLoss, int(iLongTerm) });
        return true;
    } catch (const LqError& e) {
        return rs.Report->Error(e, "AddSchedD");
    }
}
