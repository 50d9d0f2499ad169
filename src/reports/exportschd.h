#pragma once

// The Schedule D export file: after the Schedule D attachment, its lines as a comma-separated file
// that spreadsheets and tax software read. Every field is quoted, dates are month/day/year and
// amounts use a point whatever the locale; the file is UTF-8 with CR LF line ends. A file of the
// chosen name is replaced only once the user has agreed and the new file is complete: the new file
// is written beside it under a temporary name and renamed over it. A link under the chosen name is
// followed: the file it leads to is replaced in its own folder, and the link stays.

#include <QString>

namespace FileOps {
class SiblingTemp;
}

// Asks whether to export, asks for the file, writes it and says what it holds.
void CreateSchDExportFile();
// The full path chosen in the Save dialog, or "" when none was. A file that exists is chosen only
// when the user agrees to replace it. The first export starts in the documents folder; each choice
// makes its folder the next start folder. The documents folder is made when missing.
QString GetSchDExportFilename(const QString& sStartFolder);
// Writes the header line as the new file's first line. LqError 75 when it cannot be written.
void MakeExportHeader(FileOps::SiblingTemp& file);
// Appends one line per Schedule D line of the report file, in the order the run wrote them, each
// one even when another is equal to it. The number of lines written, or -1 when the report file
// could not be read (the user has been told). LqError 75 when the file cannot be written.
long AddExportRecords(FileOps::SiblingTemp& file, const QString& sReportFile);
