#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// Taxpayers put in place by code, as the program stores them: a row of the central file (through
// gdbCentral) and the Client row of a taxpayer file.
namespace TaxpayerFiles {

void addCentralRow(const QString& code, const QString& name, const QString& sortName,
                   const QString& fileName);
// The taxpayer file at path gets its Client row, with "line " as its optional line.
void addClientRow(const QString& path, const QString& code, const QString& name, const QString& sortName,
                  const QDate& yearEnd);
// The taxpayer folder's file names, sorted.
QStringList folderFiles();

} // namespace TaxpayerFiles
