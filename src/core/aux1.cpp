#include "core/aux1.h"

#include "core/errhndlr.h"
#include "platform/db/lqerror.h"
#include "platform/db/value.h"
#include "platform/ui/interaction.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

QString CalcSortName(const QString& name)
{
    try {
        const qsizetype blank = name.lastIndexOf(QLatin1Char(' '));
        if (blank < 0) {
            return name;
        }
        return name.mid(blank + 1) + QStringLiteral(", ") + name.left(blank);
    } catch (...) {
        ErrorExit("CalcSortName");
    }
    return {};
}

std::optional<QDate> readDate(const QString& text)
{
    try {
        const QDate date = Value(text).toDate();
        if (date.isValid()) {
            return date;
        }
    } catch (const LqError&) {
    }
    return std::nullopt;
}

bool DateValid(const QString& text, const QString& label, QDate& date)
{
    try {
        if (const std::optional<QDate> read = readDate(text)) {
            date = *read;
            return true;
        }
        date = QDate(1899, 12, 30);
        if (NoDateTyped(text)) {
            // Quoting the empty mask would show blanks and slashes as if they were typed.
            if (label.compare(QLatin1String("date"), Qt::CaseInsensitive) == 0) {
                AskForDate();
            } else {
                MsgBox(QStringLiteral("Please enter the ") + label + QStringLiteral("."),
                       vbOKOnly + vbExclamation, QStringLiteral("Invalid Date"));
            }
            return false;
        }
        MsgBox(QStringLiteral("The ") + label + QStringLiteral(" entered as ") + text
                   + QStringLiteral(" is not ") + QStringLiteral("valid.  Please re-enter the ") + label
                   + QStringLiteral(". If you are ")
                   + QStringLiteral("cancelling, click OK, and then click Cancel again."),
               vbOKOnly + vbExclamation, QStringLiteral("Invalid Date"));
    } catch (...) {
        ErrorExit("DateValid");
    }
    return false;
}

bool NoDateTyped(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('/') || c == QLatin1Char('_');
    });
}

void AskForDate()
{
    MsgBox(QStringLiteral("Please enter a date."), vbOKOnly + vbExclamation, QStringLiteral("WARNING"));
}

QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' ')) {
        --end;
    }
    return text.left(end);
}

QString storedOptionalLine(const QString& line)
{
    return trimmedRight(line) + QLatin1Char(' ');
}

QString FixAmpersand(const QString& text)
{
    try {
        QString fixed = text;
        return fixed.replace(QLatin1Char('&'), QStringLiteral("&&"));
    } catch (...) {
        ErrorExit("FixAmpersand");
    }
    return {};
}

bool IsAlphaNum(char16_t code)
{
    return (code >= u'0' && code <= u'9') || (code >= u'A' && code <= u'Z') || (code >= u'a' && code <= u'z');
}

QString GetFileName(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString plainDecimal(double value)
{
    QString text = QString::number(value, 'f', 5);
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

double RoundDouble(double value, std::int16_t digits)
{
    try {
        // A sale rounds share counts many thousands of times: the usual scales are not computed.
        static constexpr double powersOfTen[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9 };
        const double scale
            = digits >= 0 && digits < std::ssize(powersOfTen) ? powersOfTen[digits] : std::pow(10.0, digits);
        if (scale > std::numeric_limits<std::int32_t>::max()) {
            throwError(Err::Overflow);
        }
        // As a whole number: 10 to a negative power is 0.
        const auto p = static_cast<double>(static_cast<std::int32_t>(std::nearbyint(scale)));
        if (p == 0) {
            return 0;
        }
        const double t = (std::fabs(value) + 0.5 / p) * p;
        // From 2^53 on a double holds no fraction of t: the value is as near the digits as it can be.
        if (!(t < 0x1p53)) {
            return value;
        }
        // Below 10^15 the whole part is read from t written with 15 significant digits. Beyond, that
        // text would be in exponent form, so t's own whole part is taken. Writing t with 15 digits
        // changes its whole part only when it rounds t up to the next whole number: t's own is taken
        // when it lies clear of that, which spares the text for nearly every value. That distance,
        // 10^(k - 14) for t's power of ten k, is below t / 10^13, which spares the logarithm too.
        double whole = std::trunc(t);
        const double gap = whole + 1 - t;
        if (t < 1e15 && gap <= t * 1e-13 && gap <= std::pow(10.0, std::floor(std::log10(t)) - 14)) {
            whole = std::trunc(QString::number(t, 'g', 15).toDouble());
        }
        if (whole == 0) {
            return 0;
        }
        return std::signbit(value) ? -whole / p : whole / p;
    } catch (...) {
        ErrorExit("RoundDouble");
    }
    return 0;
}
