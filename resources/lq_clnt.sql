-- Taxpayer template LQ_CLNT.MDB: one taxpayer's portfolios, securities, blocks, transactions,
-- sell methods and change log.
--
-- Sizes follow the central file: names 50, codes 15, symbols 10. An optional line holds the
-- 49 characters the main window takes plus the blank that is always appended; notes hold the
-- 50 characters the transaction dialogs take.

CREATE TABLE "Client" (
    "Client Name" TEXT(50),
    "Sort Name" TEXT(51),
    "Client Code" TEXT(15) NOT NULL,
    "2nd Line" TEXT ZEROLENGTH(50),
    "Year End" DATETIME
);
CREATE UNIQUE INDEX "Client.PrimaryKey" ON "Client"("Client Code");

CREATE TABLE "Portfolio" (
    "Port Name" TEXT(50) NOT NULL,
    "2nd Line" TEXT ZEROLENGTH(50),
    "Client Code" TEXT(15)
);
CREATE UNIQUE INDEX "Portfolio.PrimaryKey" ON "Portfolio"("Port Name");

-- A portfolio's securities follow its renaming and go with it.
CREATE TABLE "Security" (
    "Sec ID" COUNTER,
    "Sec Symbol" TEXT(10) NOT NULL,
    "Port Name" TEXT(50) NOT NULL
        REFERENCES "Portfolio"("Port Name") ON DELETE CASCADE ON UPDATE CASCADE,
    "2nd Line" TEXT ZEROLENGTH(50)
);
-- Serves the relation and the look-up of one portfolio's securities.
CREATE INDEX "Security.Port Name" ON "Security"("Port Name", "Sec Symbol");
-- The security lists join on the symbol.
CREATE INDEX "Security.Sec Symbol" ON "Security"("Sec Symbol");

-- One method per symbol, kept when the symbol's last security goes.
CREATE TABLE "Sell Method" (
    "Sec Symbol" TEXT(10) NOT NULL,
    "Sell Method" BYTE
);
CREATE UNIQUE INDEX "Sell Method.PrimaryKey" ON "Sell Method"("Sec Symbol");

CREATE TABLE "Blocks" (
    "Block No" COUNTER,
    "Sec ID" LONG NOT NULL REFERENCES "Security"("Sec ID") ON DELETE CASCADE,
    -- "mm/dd/yyyy-N"
    "Block ID" TEXT(20),
    "Date" DATETIME
);
-- A security's blocks are always read oldest first.
CREATE INDEX "Blocks.Sec ID" ON "Blocks"("Sec ID", "Date", "Block ID");

-- A block's transactions go with the block.
CREATE TABLE "Buy" (
    "Unique ID" COUNTER,
    "Block No" LONG NOT NULL REFERENCES "Blocks"("Block No") ON DELETE CASCADE,
    "Date" DATETIME,
    "Type" SHORT,
    "Cost" CURRENCY,
    "Shares" DOUBLE,
    "Fee" CURRENCY,
    "Notes" TEXT ZEROLENGTH(50),
    "Prec Sort" SHORT
);
CREATE INDEX "Buy.Block No" ON "Buy"("Block No", "Date");

CREATE TABLE "Sell" (
    "Unique ID" COUNTER,
    "Block No" LONG NOT NULL REFERENCES "Blocks"("Block No") ON DELETE CASCADE,
    "Date" DATETIME,
    "Sale Price" CURRENCY,
    "Fee" CURRENCY,
    "Shares" DOUBLE,
    "Notes" TEXT ZEROLENGTH(50),
    "Prec Sort" SHORT
);
CREATE INDEX "Sell.Block No" ON "Sell"("Block No", "Date");

CREATE TABLE "Split" (
    "Unique ID" COUNTER,
    "Block No" LONG NOT NULL REFERENCES "Blocks"("Block No") ON DELETE CASCADE,
    "Date" DATETIME,
    "Type" SHORT,
    "Pre Ratio" DOUBLE,
    "Post Ratio" DOUBLE,
    "Shares" DOUBLE,
    "Notes" TEXT ZEROLENGTH(50),
    "Prec Sort" SHORT
);
CREATE INDEX "Split.Block No" ON "Split"("Block No", "Date");

CREATE TABLE "Adjust" (
    "Unique ID" COUNTER,
    "Block No" LONG NOT NULL REFERENCES "Blocks"("Block No") ON DELETE CASCADE,
    "Date" DATETIME,
    "Shares" DOUBLE,
    "Cost" CURRENCY,
    "Notes" TEXT ZEROLENGTH(50),
    "Prec Sort" SHORT
);
CREATE INDEX "Adjust.Block No" ON "Adjust"("Block No", "Date");

-- Rows keep the portfolio name they were written with, so there is no relation.
CREATE TABLE "Change" (
    "Date" DATETIME,
    "Port Name" TEXT(50),
    "Sec ID" LONG,
    -- Roomy enough that a change description is never cut in practice.
    "Description" TEXT ZEROLENGTH(255)
);

CREATE TABLE "Version" (
    -- Holds any tag, also an unknown or empty one, which the upgrade writes back unchanged.
    "Version" TEXT ZEROLENGTH(20)
);
INSERT INTO "Version" VALUES ('LQ2005.20');

-- Stored queries. Pattern parameters take "*" for all; any other value matches that one name.

-- Securities with their symbol's sell method. Every symbol has a Sell Method row, so the
-- inner joins lose none.
INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('All Secs', '',
'SELECT [Security].[Port Name], [Security].[Sec Symbol], [Security].[2nd Line], [Sell Method].[Sell Method], [Security].[Sec ID] FROM [Security] INNER JOIN [Sell Method] ON [Security].[Sec Symbol] = [Sell Method].[Sec Symbol] ORDER BY [Security].[Sec Symbol];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Distinct Secs', 'sSymbol Text',
'SELECT DISTINCT Security.[Sec Symbol], [Sell Method].[Sell Method] FROM Security INNER JOIN [Sell Method] ON Security.[Sec Symbol] = [Sell Method].[Sec Symbol] WHERE (:sSymbol = ''*'' OR Security.[Sec Symbol] = :sSymbol) ORDER BY Security.[Sec Symbol];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Get a Security', 'sPortName Text, sSecSymbol Text',
'SELECT Security.[2nd Line], [Sell Method].[Sell Method], Security.[Sec ID], Security.[Port Name], Security.[Sec Symbol] FROM Security INNER JOIN [Sell Method] ON Security.[Sec Symbol] = [Sell Method].[Sec Symbol] WHERE ((Security.[Port Name] = :sPortName) AND (Security.[Sec Symbol] = :sSecSymbol));');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Secs In Port', 'sPortName Text',
'SELECT Security.[Port Name], Security.[Sec Symbol], Security.[2nd Line], [Sell Method].[Sell Method], Security.[Sec ID] FROM Security INNER JOIN [Sell Method] ON Security.[Sec Symbol] = [Sell Method].[Sec Symbol] WHERE ((Security.[Port Name] = :sPortName)) ORDER BY Security.[Sec Symbol];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Get Ports For Sec', 'sSecSymbol Text, sPortName Text',
'SELECT [Port Name], [Sec ID] FROM Security WHERE [Sec Symbol] = :sSecSymbol AND (:sPortName = ''*'' OR [Port Name] = :sPortName) ORDER BY [Port Name];');

-- One row per transaction table; a table without rows for the security sums to Null.
INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Total Shares Per Table', 'lSecID Long',
'SELECT ''Sell'' AS Type, Sum(Shares) AS [Total Shares] FROM (Security INNER JOIN Blocks ON Security.[Sec ID] = Blocks.[Sec ID]) INNER JOIN Sell ON Blocks.[Block No] = Sell.[Block No] WHERE Security.[Sec ID] = :lSecID UNION SELECT ''Buy'' AS Type, Sum(Shares) AS [Total Shares] FROM (Security INNER JOIN Blocks ON Security.[Sec ID] = Blocks.[Sec ID]) INNER JOIN Buy ON Blocks.[Block No] = Buy.[Block No] WHERE Security.[Sec ID] = :lSecID UNION SELECT ''Adjust'' AS Type, Sum(Shares) AS [Total Shares] FROM (Security INNER JOIN Blocks ON Security.[Sec ID] = Blocks.[Sec ID]) INNER JOIN Adjust ON Blocks.[Block No] = Adjust.[Block No] WHERE Security.[Sec ID] = :lSecID UNION SELECT ''Split'' AS Type, Sum(Shares) AS [Total Shares] FROM (Security INNER JOIN Blocks ON Security.[Sec ID] = Blocks.[Sec ID]) INNER JOIN Split ON Blocks.[Block No] = Split.[Block No] WHERE Security.[Sec ID] = :lSecID;');

-- A sale's and a split's or dividend's rows are those of the day, whatever time of day a stored date
-- holds (another program may store one); the day's bounds keep the block index in use.

-- The rows of one sale, oldest block first; that order is the order the sale is posted again in.
INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Get Entire Sell', 'lSecID Long, dtDate DateTime',
'SELECT [Sell].[Sale Price], [Sell].[Shares], [Sell].[Fee], [Sell].[Notes], [Blocks].[Block ID], [Blocks].[Block No], [Sell].[Unique ID], [Sell].[Date] FROM [Blocks] INNER JOIN [Sell] ON [Blocks].[Block No] = [Sell].[Block No] WHERE [Blocks].[Sec ID] = :lSecID AND [Sell].[Date] >= date(:dtDate) AND [Sell].[Date] < date(:dtDate, ''+1 day'') ORDER BY substr([Blocks].[Date], 1, 10), [Blocks].[Block ID], [Sell].[Unique ID];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Delete Entire Sell', 'lSecID Long, dtDate DateTime',
'DELETE FROM [Sell] WHERE [Date] >= date(:dtDate) AND [Date] < date(:dtDate, ''+1 day'') AND [Block No] IN (SELECT [Block No] FROM [Blocks] WHERE [Sec ID] = :lSecID);');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Get Entire SplitDiv', 'lSecID Long, dtDate DateTime, nType Short',
'SELECT [Split].[Pre Ratio], [Split].[Post Ratio], [Split].[Notes], [Split].[Shares], [Blocks].[Block ID], [Blocks].[Block No], [Split].[Unique ID], [Split].[Date], [Split].[Type] FROM [Blocks] INNER JOIN [Split] ON [Blocks].[Block No] = [Split].[Block No] WHERE [Blocks].[Sec ID] = :lSecID AND [Split].[Date] >= date(:dtDate) AND [Split].[Date] < date(:dtDate, ''+1 day'') AND [Split].[Type] = :nType ORDER BY substr([Blocks].[Date], 1, 10), [Blocks].[Block ID], [Split].[Unique ID];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Delete Entire SplitDiv', 'lSecID Long, dtDate DateTime, nType Short',
'DELETE FROM [Split] WHERE [Date] >= date(:dtDate) AND [Date] < date(:dtDate, ''+1 day'') AND [Type] = :nType AND [Block No] IN (SELECT [Block No] FROM [Blocks] WHERE [Sec ID] = :lSecID);');

-- The security's blocks and transactions go through the relations.
INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Delete Security', 'sPortName Text, sSecSymbol Text',
'DELETE FROM [Security] WHERE [Port Name] = :sPortName AND [Sec Symbol] = :sSecSymbol;');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('dlgOpenDelPort', '',
'SELECT [Port Name], [2nd Line] FROM [Portfolio] ORDER BY [Port Name];');

-- The portfolio's securities, blocks and transactions go through the relations.
INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('DelPortfolio', 'sPortName Text',
'DELETE FROM [Portfolio] WHERE [Port Name] = :sPortName;');

-- New transactions are added through these four, so each returns every field of one table.
INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Buys In Security', 'lSecID Long',
'SELECT [Unique ID], [Block No], [Date], [Type], [Cost], [Shares], [Fee], [Notes], [Prec Sort] FROM [Buy] WHERE [Block No] IN (SELECT [Block No] FROM [Blocks] WHERE [Sec ID] = :lSecID) ORDER BY [Date], [Unique ID];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Sells In Block', 'lBlockNo Long',
'SELECT [Unique ID], [Block No], [Date], [Sale Price], [Fee], [Shares], [Notes], [Prec Sort] FROM [Sell] WHERE [Block No] = :lBlockNo ORDER BY [Date], [Unique ID];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Splits In Block', 'lBlockNo Long',
'SELECT [Unique ID], [Block No], [Date], [Type], [Pre Ratio], [Post Ratio], [Shares], [Notes], [Prec Sort] FROM [Split] WHERE [Block No] = :lBlockNo ORDER BY [Date], [Unique ID];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Adjusts In Block', 'lBlockNo Long',
'SELECT [Unique ID], [Block No], [Date], [Shares], [Cost], [Notes], [Prec Sort] FROM [Adjust] WHERE [Block No] = :lBlockNo ORDER BY [Date], [Unique ID];');
