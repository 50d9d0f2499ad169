/*
 * Fills a taxpayer file with a seeded history for benchmarking. GenerateTaxpayer opens one
 * Transaction and adds four portfolios and 200 symbols through the TableAppenders in Tables. It
 * keeps the id of each Security row together with that symbol's sell method. Each held security
 * then gets an equal share of the requested rows. A Holding walks forward from 2000 to 2009,
 * issuing purchases, sales, splits, dividends and adjustments, and tracks each block's remaining
 * shares so a sale never takes more than is held. One fixed-seed mt19937, used by every Holding in
 * turn, makes the same size give the same file.
 */
#include "basisgen.h"

#include "core/shell/lq1.h"
#include "platform/db/appender.h"
#include "platform/db/workspace.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// Every fifth symbol (s % 5 == 0) is held in two portfolios, so 200 symbols give 240 held
// securities.
constexpr int Symbols = 200;
const QDate First(2000, 1, 3);
const QDate Last(2009, 12, 31);
const QString Ports[] = { QStringLiteral("Growth"), QStringLiteral("Income"), QStringLiteral("Retirement"),
                          QStringLiteral("Trust") };

// One appender per table; each AddRow must give its values in the order of that appender's column
// list.
struct Tables
{
    TableAppender portfolio { gdbClient,
                              QStringLiteral("Portfolio"),
                              { QStringLiteral("Port Name"), QStringLiteral("2nd Line"),
                                QStringLiteral("Client Code") } };
    TableAppender security { gdbClient,
                             QStringLiteral("Security"),
                             { QStringLiteral("Sec Symbol"), QStringLiteral("Port Name"),
                               QStringLiteral("2nd Line") } };
    TableAppender method { gdbClient,
                           QStringLiteral("Sell Method"),
                           { QStringLiteral("Sec Symbol"), QStringLiteral("Sell Method") } };
    TableAppender central { gdbCentral,
                            QStringLiteral("Securities"),
                            { QStringLiteral("Sec Symbol"), QStringLiteral("Sec Name"),
                              QStringLiteral("Cusip") } };
    TableAppender blocks { gdbClient,
                           QStringLiteral("Blocks"),
                           { QStringLiteral("Sec ID"), QStringLiteral("Block ID"), QStringLiteral("Date") } };
    TableAppender buy { gdbClient,
                        QStringLiteral("Buy"),
                        { QStringLiteral("Block No"), QStringLiteral("Date"), QStringLiteral("Type"),
                          QStringLiteral("Cost"), QStringLiteral("Shares"), QStringLiteral("Fee"),
                          QStringLiteral("Notes"), QStringLiteral("Prec Sort") } };
    TableAppender sell { gdbClient,
                         QStringLiteral("Sell"),
                         { QStringLiteral("Block No"), QStringLiteral("Date"), QStringLiteral("Sale Price"),
                           QStringLiteral("Fee"), QStringLiteral("Shares"), QStringLiteral("Notes"),
                           QStringLiteral("Prec Sort") } };
    TableAppender split { gdbClient,
                          QStringLiteral("Split"),
                          { QStringLiteral("Block No"), QStringLiteral("Date"), QStringLiteral("Type"),
                            QStringLiteral("Pre Ratio"), QStringLiteral("Post Ratio"),
                            QStringLiteral("Shares"), QStringLiteral("Notes"),
                            QStringLiteral("Prec Sort") } };
    TableAppender adjust { gdbClient,
                           QStringLiteral("Adjust"),
                           { QStringLiteral("Block No"), QStringLiteral("Date"), QStringLiteral("Shares"),
                             QStringLiteral("Cost"), QStringLiteral("Notes"), QStringLiteral("Prec Sort") } };
};

// A block's number and the shares still in it, updated by sales, splits and adjustments.
struct Block
{
    std::int32_t no;
    double shares;
};

// One security's history: events at dates spread over the ten years until it holds its share of
// the rows.
class Holding
{
public:
    Holding(Tables& t, std::mt19937& rng, std::int32_t secID, int method)
        : m_t(t)
        , m_rng(rng)
        , m_secID(secID)
        , m_method(method)
    {
    }

    long generate(long rows)
    {
        // From First to Last is 3650 days, so 100 rows give a step of 36.5 days, and each event
        // moves the date on by 0.5 to 1.5 steps. Dates past Last are clamped to it. The loop stops
        // on the row count rather than the date. One event can add several rows, so the result can
        // exceed rows.
        const int days = int(First.daysTo(Last));
        const double step = std::max(1.0, double(days) / double(rows));
        double at = uniform(0, step);
        bool split = false;
        bool dividend = false;
        while (m_rows < rows) {
            const QDate date = First.addDays(std::min(days, int(at)));
            at += uniform(0.5, 1.5) * step;
            const double r = uniform(0, 100);
            const double held = heldShares();
            // Holding nothing forces a purchase, so the first event always creates a block.
            // Otherwise r picks the event: below 12 a buy (type 10), below 60 a reinvestment (20),
            // below 90 a sale, then half-point bands for the split and the dividend, then
            // adjustments.
            if (r < 12 || held <= 0) {
                purchase(date, 10, cents(uniform(1000, 5000)), uniform(0, 10));
            } else if (r < 60) {
                purchase(date, 20, cents(uniform(20, 200)), 0);
            } else if (r < 90) {
                sale(date, shares(held * uniform(0.1, 0.5)));
            } else if (r < 90.5 && !split) {
                split = true;
                splitAll(date, 11, 1, 2);
            } else if (r < 91 && !dividend) {
                dividend = true;
                splitAll(date, 21, 10, 1);
            } else {
                adjustment(date);
            }
        }
        return m_rows;
    }
    long blocks() const { return long(m_blocks.size()); }

private:
    double uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(m_rng); }
    // Rounds to cents and to thousandths of a share: 12.3456 becomes 12.35 and 12.346.
    static double cents(double v) { return std::round(v * 100) / 100; }
    static double shares(double v) { return std::round(v * 1000) / 1000; }
    double heldShares() const
    {
        double sum = 0;
        for (const Block& b : m_blocks) {
            sum += b.shares;
        }
        return sum;
    }

    void purchase(const QDate& date, int type, double cost, double fee)
    {
        // Counts purchases per date so block IDs stay unique: the second block bought on a date
        // gets that date's text followed by -2.
        const int n = ++m_labels[date];
        m_t.blocks.AddRow({ m_secID, formatUsDate(date) + QLatin1Char('-') + QString::number(n), date });
        // The number the Blocks append assigned; the buy row and any later sale, split or
        // adjustment rows for this block refer to it.
        const auto no = std::int32_t(m_t.blocks.LastModified());
        // Shares come from cost at a price of 10 to 50; for example, 2000 at 40 buys 50 shares.
        const double bought = shares(cost / uniform(10, 50));
        m_t.buy.AddRow(
            { no, date, type, CCur(cost), bought, CCur(cents(fee)), QString(), type == 10 ? 10 : 20 });
        m_blocks.push_back({ no, bought });
        ++m_rows;
    }

    // The blocks a sale draws on: oldest first under FIFO and average cost single category, in
    // the user's own order under the other two.
    void sale(const QDate& date, double total)
    {
        // Only blocks with shares left can be drawn. Methods 0 and 3 shuffle their order, and the
        // others keep the order the blocks were bought.
        std::vector<size_t> order;
        for (size_t i = 0; i < m_blocks.size(); ++i) {
            if (m_blocks[i].shares > 0) {
                order.push_back(i);
            }
        }
        if (m_method == 0 || m_method == 3) {
            std::shuffle(order.begin(), order.end(), m_rng);
        }
        const double price = uniform(10, 60);
        for (size_t i : order) {
            if (total <= 0) {
                break;
            }
            Block& b = m_blocks[i];
            // Each block gives up to what is still wanted. A total of 30 over blocks of 20 and 25
            // writes sale rows of 20 and 10, stored as negative shares. Rounding both remainders
            // keeps float drift from leaving tiny leftovers.
            const double taken = std::min(total, b.shares);
            total = shares(total - taken);
            b.shares = shares(b.shares - taken);
            m_t.sell.AddRow({ b.no, date, CCur(cents(taken * price)), CCur(0.0), -taken, QString(), 40 });
            ++m_rows;
        }
    }

    void splitAll(const QDate& date, int type, double pre, double post)
    {
        for (Block& b : m_blocks) {
            if (b.shares > 0) {
                // A split (11, pre 1, post 2) adds b.shares * (2/1 − 1), so it doubles the block.
                // A dividend (21, pre 10, post 1) adds a tenth, so 50 shares gain 5.
                const double added
                    = type == 11 ? shares(b.shares * (post / pre - 1)) : shares(b.shares * post / pre);
                b.shares += added;
                m_t.split.AddRow({ b.no, date, type, pre, post, added, QString(), type == 11 ? 60 : 50 });
                ++m_rows;
            }
        }
    }

    void adjustment(const QDate& date)
    {
        // Any block can be picked, even an emptied one. m_blocks is never empty here, because the
        // first event is a purchase.
        Block& b = m_blocks[size_t(std::uniform_int_distribution<size_t>(0, m_blocks.size() - 1)(m_rng))];
        // A block of 1 share or fewer can only grow, so no adjustment drives its shares negative.
        const double change = b.shares > 1 ? shares(uniform(-0.5, 0.5)) : shares(uniform(0, 0.5));
        b.shares += change;
        m_t.adjust.AddRow({ b.no, date, change, CCur(cents(uniform(-20, 20))), QString(), 30 });
        ++m_rows;
    }

    Tables& m_t;
    std::mt19937& m_rng;
    std::int32_t m_secID;
    int m_method;
    std::vector<Block> m_blocks;
    QHash<QDate, int> m_labels;
    long m_rows = 0;
};

} // namespace

GeneratedFile GenerateTaxpayer(long transactions)
{
    GeneratedFile made;
    // Every row appended below is committed together by Commit.
    Transaction trans(*gwsMain);
    Tables t;
    for (const QString& port : Ports) {
        t.portfolio.AddRow({ port, QStringLiteral(" "), QStringLiteral("BENCH") });
    }
    struct Held
    {
        std::int32_t secID;
        int method;
    };
    std::vector<Held> held;
    for (int s = 0; s < Symbols; ++s) {
        const QString symbol = QStringLiteral("S%1").arg(s + 1, 3, 10, QLatin1Char('0'));
        const int method = s % 4;
        t.central.AddRow({ symbol, QStringLiteral("Fund %1").arg(s + 1), QStringLiteral("NO CUSIP") });
        t.method.AddRow({ symbol, method });
        for (int p = 0; p < (s % 5 == 0 ? 2 : 1); ++p) {
            t.security.AddRow({ symbol, Ports[(s + p) % 4], QStringLiteral(" ") });
            // The Security row's id is the Sec ID that this holding's blocks are filed under.
            held.push_back({ std::int32_t(t.security.LastModified()), method });
        }
    }
    std::mt19937 rng(20051231);
    // Rows per security: 24000 requested over 240 securities gives 100 each, with at least 1.
    // Integer division and overshoot make the total only approximate the request.
    const long each = std::max(1L, transactions / long(held.size()));
    for (const Held& h : held) {
        Holding holding(t, rng, h.secID, h.method);
        made.transactions += holding.generate(each);
        made.blocks += holding.blocks();
    }
    made.securities = int(held.size());
    trans.Commit();
    return made;
}
