-- Central template LQ_CENT.MDB: the Security Symbols File and the index of taxpayers.
--
-- Sizes: names 50, codes 15, symbols 10 (the width the taxpayer file's Sell Method table
-- holds), CUSIPs 15 (what the CUSIP boxes accept). A taxpayer file's name is set by the
-- program, but a file found in the taxpayer folder can be indexed under any name, so the field
-- takes any file name.

CREATE TABLE "Clients" (
    "Client Name" TEXT(50),
    -- A sort name built from the name puts ", " where the name had one blank.
    "Sort Name" TEXT(51),
    "Client Code" TEXT(15) NOT NULL,
    "File Name" TEXT(255) NOT NULL
);
CREATE UNIQUE INDEX "Clients.PrimaryKey" ON "Clients"("Client Code");
CREATE INDEX "Clients.Sort Name" ON "Clients"("Sort Name");
-- A new taxpayer file's name is looked up once per attempt while it is chosen.
CREATE INDEX "Clients.File Name" ON "Clients"("File Name");

CREATE TABLE "Securities" (
    "Sec Symbol" TEXT(10) NOT NULL,
    -- Fund names run longer than people's names.
    "Sec Name" TEXT ZEROLENGTH(80),
    "Cusip" TEXT ZEROLENGTH(15)
);
CREATE UNIQUE INDEX "Securities.PrimaryKey" ON "Securities"("Sec Symbol");
CREATE INDEX "Securities.Sec Name" ON "Securities"("Sec Name");
CREATE INDEX "Securities.CUSIP" ON "Securities"("Cusip");

CREATE TABLE "Usage" (
    "Usage Count" LONG NOT NULL DEFAULT 0
);
-- Shipped with its one row, so the count can be read before the first start has raised it.
INSERT INTO "Usage" VALUES (0);

CREATE TABLE "Version" (
    -- Holds any tag, also an unknown or empty one, which the upgrade writes back unchanged.
    "Version" TEXT ZEROLENGTH(20)
);
INSERT INTO "Version" VALUES ('LQ2005.20');

-- Stored queries.

-- The compress and repair list reads the file name as the fourth column.
INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('ClientInfo', '',
'SELECT [Client Name], [Sort Name], [Client Code], [File Name] FROM [Clients] ORDER BY [Sort Name], [Client Code];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('dlgOpenClient', '',
'SELECT [Client Name], [Client Code], [File Name] FROM [Clients] ORDER BY [Sort Name], [Client Code];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Get Securities', '',
'SELECT [Sec Name], [Sec Symbol], [Cusip] FROM [Securities] ORDER BY [Sec Name], [Sec Symbol];');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('DeleteSecurity', 'sSecSymbol Text',
'DELETE FROM [Securities] WHERE [Sec Symbol] = :sSecSymbol;');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('File Name', 'sFileName Text',
'SELECT [File Name] FROM [Clients] WHERE [File Name] = :sFileName;');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('Get a Client', 'sClientCode Text',
'SELECT Clients.[Client Code] FROM Clients WHERE Clients.[Client Code] = :sClientCode;');

INSERT INTO lq_queries (Name, Parameters, SQL) VALUES ('DeleteClient', 'sClientCode Text',
'DELETE FROM Clients WHERE Clients.[Client Code] = :sClientCode;');
