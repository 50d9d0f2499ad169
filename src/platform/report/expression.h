#pragma once

#include "platform/db/value.h"

#include <QDate>
#include <QString>

#include <memory>
#include <vector>

// The expressions of a report definition: literals, fields, operators and a few functions. They are
// parsed once, bound to the tables' columns once, and evaluated for every row.
namespace report {

enum class Aggregate
{
    Sum,
    Count,
    Min,
    Max,
    First,
    Last
};

// What an expression reads while it is evaluated: the current row of each table, the running
// aggregates, and where the page stands.
class EvalContext
{
public:
    virtual ~EvalContext() = default;
    virtual Value field(int table, int column) const = 0;
    virtual Value aggregate(int slot) const = 0;
    // The first row of the table whose key column equals the key, or Null.
    virtual Value lookup(int table, int keyColumn, const Value& key, int resultColumn) const = 0;
    virtual QDate today() const = 0;
    // True while a heading is printed again at the top of a following page.
    virtual bool continued() const = 0;
};

// Markers that stand for the page number and the page count until the pages are counted.
inline constexpr QChar PageMarker { 0xE000 };
inline constexpr QChar PagesMarker { 0xE001 };

class Expr
{
public:
    enum class Kind
    {
        Literal,
        Field, // [Field] or Alias.[Field]
        Name, // a bare name, only as the table argument of count() and lookup()
        Unary,
        Binary,
        Call,
        Aggregate,
    };

    Kind kind = Kind::Literal;
    Value literal;
    QString alias; // Field: the table's alias, empty for the nearest table with that field
    QString name; // Field: the field; Name and Call: the name; Unary and Binary: the operator
    std::vector<std::unique_ptr<Expr>> args;
    Aggregate aggregateFn = Aggregate::Sum;

    // Set when bound.
    int table = -1;
    int column = -1;
    int slot = -1; // an aggregate's accumulator
    int aggregateTable = -1; // the table whose rows an aggregate adds up
    int depth = 1; // the longest path down to a leaf, at most MaxExpressionDepth

    Value evaluate(const EvalContext& context) const;
    // True when the expression or a part of it is an aggregate, or asks for the page number.
    bool hasAggregate() const;
    bool usesPages() const;
    // Every node, depth first, for binding.
    template <typename F> void visit(F&& f)
    {
        f(*this);
        for (auto& a : args) {
            a->visit(f);
        }
    }
};

using ExprPtr = std::unique_ptr<Expr>;

// Expressions are parsed, bound and evaluated by recursion: how deep they nest (parentheses, calls,
// operators inside one another, each term of a chain like 1+1+...) is bounded well inside the stack.
inline constexpr int MaxExpressionDepth = 100;

// Parses the expression that starts at text[pos]; stops before a word in stopWords (at the top
// level) or at the end. Raises ReportSyntaxError with the column of the fault.
ExprPtr parseExpression(const QString& text, qsizetype& pos, const QStringList& stopWords = {});

struct ExpressionError
{
    QString message;
    qsizetype position;
};

// a + b as the expressions add: amounts stay exact, Null gives Null.
Value addValues(const Value& a, const Value& b);

// Truth as the report takes it: Null, zero, False and the empty text are false.
bool truthOf(const Value& value);
// Comparison as the data files compare: text without regard to letter case, numbers and dates by
// value, Null before everything else.
int compareValues(const Value& a, const Value& b);

} // namespace report
