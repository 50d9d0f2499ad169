#pragma once

#include "platform/db/currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <variant>

// The engine's field types, numbered as the engine numbers them.
enum class FieldType : int
{
    Boolean = 1,
    Byte = 2,
    Integer = 3, // 16-bit
    Long = 4, // 32-bit
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,
    Text = 10,
    Memo = 12,
};

// A Null-aware value read from or written to a field or a parameter. Dates carry no time zone:
// they are held as UTC date-times and mean the wall-clock day and time they show.
class Value
{
public:
    enum class Kind
    {
        Null,
        Integer,
        Real,
        Text,
        Currency,
        Date,
        Boolean
    };

    Value() = default;
    Value(std::nullptr_t) { }
    Value(const QString& text)
        : m_data(text)
    {
    }
    Value(QLatin1String text)
        : m_data(QString(text))
    {
    }
    Value(const char* text)
        : m_data(QString::fromUtf8(text))
    {
    }
    Value(int n)
        : m_data(std::int64_t(n))
    {
    }
    Value(long n)
        : m_data(std::int64_t(n))
    {
    }
    Value(long long n)
        : m_data(std::int64_t(n))
    {
    }
    Value(unsigned n)
        : m_data(std::int64_t(n))
    {
    }
    Value(double d)
        : m_data(d)
    {
    }
    Value(bool b)
        : m_data(b)
    {
    }
    Value(Currency c)
        : m_data(c)
    {
    }
    Value(QDate d);
    Value(const QDateTime& dt);
    // A date as the files may hold it (UTF-8), Null when it is none: "YYYY-MM-DD", with or without a
    // time of day after a blank or a "T" ("HH:MM", "HH:MM:SS" or "HH:MM:SS.fff", up to nine digits of
    // a second, which are passed over). The one rule of which stored texts the program reads as dates.
    static Value fromStorageDate(const char* utf8, qsizetype length, bool* ok = nullptr);
    // A date as its Julian day and the milliseconds into that day, and back: the compact form in
    // which loaded rows keep their dates. dayAndTime() is false for anything but a date.
    static Value fromDayAndTime(qint64 julianDay, int msecs);
    bool dayAndTime(qint64* julianDay, int* msecs) const;

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    // Conversions as the runtime makes them. Null raises "Invalid use of Null" (94); a text that is
    // not a number, "Type mismatch" (13); a number out of range, "Overflow" (6).
    QString toString() const;
    std::int32_t toLong() const;
    std::int16_t toInteger() const;
    std::uint8_t toByte() const;
    std::int64_t toInt64() const;
    double toDouble() const;
    Currency toCurrency() const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    bool toBool() const;

    // The text of the value, or the empty text for Null (what joining "" to a field gives).
    QString toStringOrEmpty() const { return isNull() ? QString() : toString(); }

    // The value converted for a field of the given type (Null stays Null).
    Value convertedTo(FieldType type) const;

    friend bool operator==(const Value& a, const Value& b) { return a.m_data == b.m_data; }

private:
    // A date as its day and the milliseconds into it; a QDateTime is made only when asked for.
    struct DateParts
    {
        qint64 julianDay;
        int msecs;
        friend bool operator==(const DateParts&, const DateParts&) = default;
    };
    std::variant<std::monostate, std::int64_t, double, QString, Currency, DateParts, bool> m_data;
};

// Dates as the data files store them: "YYYY-MM-DD", or "YYYY-MM-DD HH:MM:SS" with a time of day.
QString dateToStorage(const QDateTime& dt);
QDateTime dateFromStorage(const QString& text, bool* ok = nullptr);
QDateTime makeDateTime(QDate date, QTime time = QTime(0, 0));
// "MM/dd/yyyy", whatever the machine's locale.
QString formatUsDate(QDate date);

// The shortest text of a double with up to 15 significant digits, "." as decimal point.
QString formatGeneralNumber(double d);
