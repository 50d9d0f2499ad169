/*
 * Each name is a constexpr Latin-1 view declared inline, so every file that includes this header
 * shares one definition and no string is built at start-up; the namespaces keep alike names of
 * different files apart.
 */
#pragma once

// The names of the tables and fields of each kind of data file, declared once so that a misspelt
// name fails to build. Text compares without regard to case, but each name keeps the spelling of
// the template that makes the file.

#include <QLatin1StringView>

// The templates beside the program that new data files are made from.
namespace TemplateFile {
inline constexpr QLatin1StringView Central{"LQ_CENT.MDB"};
// CreateClientFile copies this template into the taxpayer folder, under the name
// CalcClientFileName gives, before it writes the Client row.
inline constexpr QLatin1StringView Client{"LQ_CLNT.MDB"};
} // namespace TemplateFile

// The central file (CENTRAL.MDB): the Security Symbols File and the index of taxpayers.
namespace CentralFile {
namespace Table {
// One row per taxpayer. Query_GetClientCDB finds a row by Client Code, and Query_GetClientsCDB
// lists the rows by Client Name, Sort Name or Client Code for order 0, 1 or 2.
inline constexpr QLatin1StringView Clients{"Clients"};
inline constexpr QLatin1StringView Securities{"Securities"};
inline constexpr QLatin1StringView Usage{"Usage"};
inline constexpr QLatin1StringView Version{"Version"};
} // namespace Table
namespace Field {
inline constexpr QLatin1StringView ClientName{"Client Name"};
inline constexpr QLatin1StringView SortName{"Sort Name"};
inline constexpr QLatin1StringView ClientCode{"Client Code"};
// OpenClientFile opens only a plain name inside the taxpayer folder; any other name raises "file
// not found" (3024) there.
inline constexpr QLatin1StringView FileName{"File Name"};
inline constexpr QLatin1StringView SecSymbol{"Sec Symbol"};
inline constexpr QLatin1StringView SecName{"Sec Name"};
inline constexpr QLatin1StringView Cusip{"Cusip"};
inline constexpr QLatin1StringView UsageCount{"Usage Count"};
inline constexpr QLatin1StringView Version{"Version"};
} // namespace Field
} // namespace CentralFile

// A taxpayer file: portfolios, securities, blocks, transactions, sell methods, change log.
namespace ClientFile {
namespace Table {
// The taxpayer's own row. ModClientInfo changes it and the central Clients row in one commit, and
// OpenClient checks its code against the central row's code.
inline constexpr QLatin1StringView Client{"Client"};
inline constexpr QLatin1StringView Portfolio{"Portfolio"};
inline constexpr QLatin1StringView Security{"Security"};
// The same text is the table here and the field SellMethod below; only the namespace tells them
// apart.
inline constexpr QLatin1StringView SellMethod{"Sell Method"};
inline constexpr QLatin1StringView Blocks{"Blocks"};
// kindColumns in query.cpp compares its kind list's table text with Split and Buy exactly, case
// included, so those two must keep this spelling.
inline constexpr QLatin1StringView Buy{"Buy"};
inline constexpr QLatin1StringView Sell{"Sell"};
inline constexpr QLatin1StringView Split{"Split"};
inline constexpr QLatin1StringView Adjust{"Adjust"};
// The change log that LogChange appends to, inside the open transaction if there is one.
inline constexpr QLatin1StringView Change{"Change"};
inline constexpr QLatin1StringView Version{"Version"};
} // namespace Table
namespace Field {
inline constexpr QLatin1StringView ClientName{"Client Name"};
inline constexpr QLatin1StringView SortName{"Sort Name"};
inline constexpr QLatin1StringView ClientCode{"Client Code"};
inline constexpr QLatin1StringView SecondLine{"2nd Line"};
inline constexpr QLatin1StringView YearEnd{"Year End"};
inline constexpr QLatin1StringView PortName{"Port Name"};
inline constexpr QLatin1StringView SecID{"Sec ID"};
inline constexpr QLatin1StringView SecSymbol{"Sec Symbol"};
inline constexpr QLatin1StringView SellMethod{"Sell Method"};
inline constexpr QLatin1StringView BlockNo{"Block No"};
inline constexpr QLatin1StringView BlockID{"Block ID"};
// A stored date may hold a time of day. The queries therefore sort on its first ten characters,
// and match a day as the range from that day up to the next one.
inline constexpr QLatin1StringView Date{"Date"};
inline constexpr QLatin1StringView UniqueID{"Unique ID"};
// In Buy rows, 10 marks a purchase and 20 a reinvestment. In Split rows, 11 marks a split and 21 a
// stock dividend. No Type is tested for Sell or Adjust rows.
inline constexpr QLatin1StringView Type{"Type"};
inline constexpr QLatin1StringView Cost{"Cost"};
inline constexpr QLatin1StringView Shares{"Shares"};
inline constexpr QLatin1StringView Fee{"Fee"};
inline constexpr QLatin1StringView Notes{"Notes"};
// Query_TransInBlock orders a block's rows by day, then by this field, then by table, then by
// Unique ID.
inline constexpr QLatin1StringView PrecSort{"Prec Sort"};
inline constexpr QLatin1StringView SalePrice{"Sale Price"};
// Descriptions print the two ratios with %.15g, so a ratio of 2 shows as "2", not "2.0".
inline constexpr QLatin1StringView PreRatio{"Pre Ratio"};
inline constexpr QLatin1StringView PostRatio{"Post Ratio"};
// LogChange cuts a description that is too long for this field and returns a notice for the caller
// to show.
inline constexpr QLatin1StringView Description{"Description"};
inline constexpr QLatin1StringView Version{"Version"};
} // namespace Field
} // namespace ClientFile

// The scratch report file: the tables the report fills write.
namespace ReportFile {
namespace Table {
inline constexpr QLatin1StringView Usage{"Usage"};
inline constexpr QLatin1StringView BAInfo{"BA Info"};
inline constexpr QLatin1StringView BASecs{"BA Secs"};
inline constexpr QLatin1StringView BABlocks{"BA Blocks"};
inline constexpr QLatin1StringView BATrans{"BA Trans"};
inline constexpr QLatin1StringView SchedD{"Sched D"};
inline constexpr QLatin1StringView ClientReport{"Client Report"};
inline constexpr QLatin1StringView PortfolioReport{"Portfolio Report"};
inline constexpr QLatin1StringView SecListReport{"Sec List Report"};
inline constexpr QLatin1StringView TLInfo{"TL Info"};
inline constexpr QLatin1StringView TLPort{"TL Port"};
inline constexpr QLatin1StringView TLSec{"TL Sec"};
inline constexpr QLatin1StringView TLTrans{"TL Trans"};
} // namespace Table
namespace Field {
inline constexpr QLatin1StringView UsageCount{"Usage Count"};
inline constexpr QLatin1StringView ClientName{"Client Name"};
inline constexpr QLatin1StringView ClientCode{"Client Code"};
inline constexpr QLatin1StringView SecondLine{"2nd Line"};
inline constexpr QLatin1StringView YearEnd{"Year End"};
inline constexpr QLatin1StringView Type{"Type"};
inline constexpr QLatin1StringView SecSymbol{"Sec Symbol"};
inline constexpr QLatin1StringView SecName{"Sec Name"};
inline constexpr QLatin1StringView SellName{"Sell Name"};
inline constexpr QLatin1StringView TotalShares{"Total Shares"};
inline constexpr QLatin1StringView TotalCost{"Total Cost"};
inline constexpr QLatin1StringView BasisPerShare{"Basis Per Share"};
inline constexpr QLatin1StringView BlockNo{"Block No"};
inline constexpr QLatin1StringView PortName{"Port Name"};
inline constexpr QLatin1StringView BlockID{"Block ID"};
inline constexpr QLatin1StringView DateAcqrd{"Date Acqrd"};
inline constexpr QLatin1StringView UniqueID{"Unique ID"};
// TransNo and GainLoss are written without the space that the other compound names have.
inline constexpr QLatin1StringView TransNo{"TransNo"};
inline constexpr QLatin1StringView Transaction{"Transaction"};
inline constexpr QLatin1StringView Date{"Date"};
inline constexpr QLatin1StringView Shares{"Shares"};
inline constexpr QLatin1StringView SalePrice{"Sale Price"};
inline constexpr QLatin1StringView Cost{"Cost"};
inline constexpr QLatin1StringView Fee{"Fee"};
inline constexpr QLatin1StringView DateSold{"Date Sold"};
inline constexpr QLatin1StringView GainLoss{"GainLoss"};
inline constexpr QLatin1StringView LongTerm{"Long Term"};
inline constexpr QLatin1StringView SortName{"Sort Name"};
inline constexpr QLatin1StringView FileName{"File Name"};
inline constexpr QLatin1StringView NoFile{"No File"};
// Spelt in capitals here, while the central file's field is Cusip.
inline constexpr QLatin1StringView Cusip{"CUSIP"};
inline constexpr QLatin1StringView SellMethod{"Sell Method"};
inline constexpr QLatin1StringView BeginningDate{"Beginning Date"};
inline constexpr QLatin1StringView EndDate{"End Date"};
inline constexpr QLatin1StringView SecID{"Sec ID"};
} // namespace Field
} // namespace ReportFile
