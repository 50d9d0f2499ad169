-- Report template LQ_REPRT.MDB: the scratch tables every report fill empties and refills.
--
-- Text fields are as wide as the taxpayer and central fields they copy, plus one for the blank
-- added to optional lines; name and CUSIP fields also hold
-- "SYMBOL DOES NOT EXIST IN SECURITY SYMBOLS FILE". Every text field takes the empty text,
-- since the fills copy what they read.

CREATE TABLE "Usage" (
    "Usage Count" LONG DEFAULT 0
);

-- Basis analysis and Schedule D.

CREATE TABLE "BA Info" (
    "Client Name" TEXT ZEROLENGTH(50),
    "Client Code" TEXT ZEROLENGTH(15),
    "2nd Line" TEXT ZEROLENGTH(51),
    "Year End" DATETIME,
    "Type" TEXT ZEROLENGTH(10)
);

CREATE TABLE "BA Secs" (
    "Sec Symbol" TEXT ZEROLENGTH(10),
    "Sec Name" TEXT ZEROLENGTH(80),
    "Sell Name" TEXT ZEROLENGTH(30),
    "Total Shares" DOUBLE,
    "Total Cost" CURRENCY,
    "Basis Per Share" DOUBLE
);
-- The Schedule D export joins Sched D to this table on the symbol.
CREATE INDEX "BA Secs.Sec Symbol" ON "BA Secs"("Sec Symbol");

-- Blocks and average-cost pools.
CREATE TABLE "BA Blocks" (
    "Block No" COUNTER,
    "Sec Symbol" TEXT ZEROLENGTH(10),
    "Port Name" TEXT ZEROLENGTH(50),
    "Block ID" TEXT ZEROLENGTH(20),
    "Date Acqrd" DATETIME
);
CREATE INDEX "BA Blocks.Sec Symbol" ON "BA Blocks"("Sec Symbol");

CREATE TABLE "BA Trans" (
    -- Identifies a row while the pool replay edits it in place, and keeps rows of one block,
    -- date and TransNo in the order they were written.
    "Unique ID" COUNTER,
    "Block No" LONG,
    "TransNo" LONG,
    -- Split and dividend texts show two ratios of up to 15 digits each.
    "Transaction" TEXT ZEROLENGTH(100),
    "Date" DATETIME,
    "Date Acqrd" DATETIME,
    "Shares" DOUBLE,
    "Sale Price" CURRENCY,
    "Total Shares" DOUBLE,
    "Cost" CURRENCY,
    "Total Cost" CURRENCY,
    "Fee" CURRENCY,
    "Basis Per Share" CURRENCY
);
-- A block's or pool's rows are read by date and row number.
CREATE INDEX "BA Trans.Block No" ON "BA Trans"("Block No", "Date", "TransNo");

CREATE TABLE "Sched D" (
    "Date Acqrd" DATETIME,
    "Date Sold" DATETIME,
    "Shares" DOUBLE,
    "Sec Symbol" TEXT ZEROLENGTH(10),
    "Sale Price" CURRENCY,
    "Cost" CURRENCY,
    "GainLoss" CURRENCY,
    "Long Term" SHORT
);

-- Taxpayer listing; the security listing writes one Client Report row too.

CREATE TABLE "Client Report" (
    "Client Name" TEXT ZEROLENGTH(50),
    "Sort Name" TEXT ZEROLENGTH(51),
    "Client Code" TEXT ZEROLENGTH(15),
    "2nd Line" TEXT ZEROLENGTH(51),
    "Year End" DATETIME,
    "File Name" TEXT ZEROLENGTH(255),
    "No File" YESNO
);

CREATE TABLE "Portfolio Report" (
    "Port Name" TEXT ZEROLENGTH(50),
    "2nd Line" TEXT ZEROLENGTH(51),
    "Client Code" TEXT ZEROLENGTH(15)
);

-- Security listing.

CREATE TABLE "Sec List Report" (
    "Port Name" TEXT ZEROLENGTH(50),
    "Sec Symbol" TEXT ZEROLENGTH(10),
    "Sec Name" TEXT ZEROLENGTH(80),
    "CUSIP" TEXT ZEROLENGTH(50),
    "2nd Line" TEXT ZEROLENGTH(51),
    "Sell Method" TEXT ZEROLENGTH(30)
);

-- Transaction listing.

CREATE TABLE "TL Info" (
    "Client Name" TEXT ZEROLENGTH(50),
    "Client Code" TEXT ZEROLENGTH(15),
    "2nd Line" TEXT ZEROLENGTH(51),
    "Type" TEXT ZEROLENGTH(10),
    "Beginning Date" DATETIME,
    "End Date" DATETIME
);

CREATE TABLE "TL Port" (
    "Port Name" TEXT ZEROLENGTH(50)
);

CREATE TABLE "TL Sec" (
    "Port Name" TEXT ZEROLENGTH(50),
    "Sec Name" TEXT ZEROLENGTH(80),
    "Sec Symbol" TEXT ZEROLENGTH(10),
    "Sec ID" LONG
);

CREATE TABLE "TL Trans" (
    "Sec ID" LONG,
    "Date" DATETIME,
    "Transaction" TEXT ZEROLENGTH(100),
    "Shares" DOUBLE,
    "Cost" CURRENCY,
    "Fee" CURRENCY
);
-- The listing brings each security's transactions together by Sec ID.
CREATE INDEX "TL Trans.Sec ID" ON "TL Trans"("Sec ID");

-- Stored queries.

-- The pool replay walks this and edits each row in place, so it returns the key too.
INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Get Basis Rpt Trans', 'lBlockNo Long',
'SELECT [Unique ID], [Block No], [TransNo], [Transaction], [Date], [Date Acqrd], [Shares], [Sale Price], [Total Shares], [Cost], [Total Cost], [Fee], [Basis Per Share] FROM [BA Trans] WHERE [Block No] = :lBlockNo ORDER BY [Date], [TransNo], [Unique ID];');
