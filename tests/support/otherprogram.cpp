/*
 * Opens a file through a workspace of its own with no busy wait, and wraps each write in a single
 * transaction whose failure comes back as an error number instead of an exception.
 */
#include "support/otherprogram.h"

#include "core/shell/lq1.h"
#include "platform/db/lqerror.h"
#include "support/holdings.h"

OtherProgram::OtherProgram()
    : OtherProgram(gdbClient.Name())
{
}

OtherProgram::OtherProgram(const QString& path)
    : ws(QStringLiteral("Other"))
{
    ws.setBusyTimeout(0);
    file = ws.OpenDatabase(path);
}

int OtherProgram::write(const std::function<void(Database& file)>& rows)
{
    try {
        // An LqError thrown before Commit leaves the post uncommitted, and the error's number is
        // returned instead.
        Transaction post(ws);
        rows(file);
        post.Commit();
        return 0;
    } catch (const LqError& e) {
        return e.number();
    }
}

int OtherProgram::buy(std::int32_t secID, const QDate& date, double shares)
{
    return write([&](Database& taxpayer) {
        // The cost is 10 per share; for example, 5 shares cost 50, with no fee.
        Holdings::addBuy(taxpayer, Holdings::addBlock(taxpayer, secID, date, 1), date, 10, shares * 10,
                         shares, 0, QStringLiteral("other"));
    });
}
