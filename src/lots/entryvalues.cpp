#include "lots/entryvalues.h"

#include <QLocale>

#include <QRegularExpression>

std::optional<Currency> ReadMoney(const QString& text)
{
    if (text.trimmed().isEmpty()) {
        return Currency();
    }
    return Currency::fromString(text);
}

std::optional<double> ReadShares(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0.0;
    }
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (!number.match(t).hasMatch()) {
        return std::nullopt;
    }
    return t.toDouble();
}

QString MoneyText(Currency amount)
{
    QString text = amount.toString();
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) {
        return text + QStringLiteral(".00");
    }
    while (text.size() - dot - 1 < 2) {
        text += QLatin1Char('0');
    }
    return text;
}

QString SharesText(double shares)
{
    return QString::number(shares, 'g', QLocale::FloatingPointShortest);
}
