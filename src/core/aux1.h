#pragma once

#include <QDate>
#include <QString>

#include <cstdint>
#include <optional>

// The line end of the program's messages and notices.
inline const QString CRLF = QStringLiteral("\r\n");

// "Smith, John" from "John Smith": the text after the last blank, ", ", the text before it.
QString CalcSortName(const QString& name);

// True with the date when the text reads as one; else shows "Invalid Date" naming the field, sets
// the zero date (30 December 1899) and returns False. A box left empty is asked for instead: "Please
// enter the Year End Date.", or for a field named "date" the same "Please enter a date." as
// ChkTransDate.
bool DateValid(const QString& text, const QString& label, QDate& date);

// True for a date box left empty: its text holds nothing but the mask's blanks and slashes
// ("  /  /    ", "__/__/____", "//", "").
bool NoDateTyped(const QString& text);
// The warning for it, one text for every check that meets it.
void AskForDate();

// Doubles every "&" so that a caption shows it instead of underlining the next letter.
QString FixAmpersand(const QString& text);

// True for the codes of 0-9, A-Z and a-z only.
bool IsAlphaNum(char16_t code);

// The text without its trailing blanks.
QString trimmedRight(const QString& text);

// An optional line as the files store it: without its trailing blanks, then one blank, so that an
// empty line is stored as one blank.
QString storedOptionalLine(const QString& line);

// The part of the path after its last "/".
QString GetFileName(const QString& path);

// Rounds to the given number of decimals, a half away from zero, through a 15-digit step that
// settles values a double cannot hold exactly (2.499995 gives 2.5 at 5 digits).
double RoundDouble(double value, std::int16_t digits);

// A share count as a user reads it: to 5 decimals, without an exponent or trailing zeros
// ("0.00001", "120.37654", "7").
QString plainDecimal(double value);

// How the program reads a typed date: month/day/year whatever the locale.
std::optional<QDate> readDate(const QString& text);
