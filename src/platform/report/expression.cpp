/*
 * Parses and evaluates the report expression language. A recursive-descent Parser reads one token
 * ahead and builds an Expr tree by precedence: or, and, not, one comparison, & concatenation, +
 * and -, * and /, unary minus, then literals, fields, names and calls. It checks call arities and
 * aggregate use, and it bounds both its own recursion and the built tree's depth by
 * MaxExpressionDepth. Expr::evaluate walks the tree against an EvalContext that supplies fields,
 * aggregate slots, lookups and today's date. Arithmetic keeps integers and amounts exact and
 * raises an overflow error instead of wrapping.
 */
#include "platform/report/expression.h"

#include "platform/db/lqerror.h"
#include "platform/report/reportformat.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace report {

namespace {

// Syntax faults carry the position in the text where they were found; faults met while evaluating
// use throwError instead.
[[noreturn]] void fail(const QString& message, qsizetype position)
{
    throw ExpressionError { message, position };
}

// Booleans count as numbers here, so they take part in arithmetic and in numeric comparison.
bool isNumeric(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Integer:
    case Value::Kind::Real:
    case Value::Kind::Currency:
    case Value::Kind::Boolean:
        return true;
    default:
        return false;
    }
}

// Exact kinds never go through doubles when both sides of a sum or comparison are exact.
bool isExact(const Value& v)
{
    return v.kind() == Value::Kind::Currency || v.kind() == Value::Kind::Integer
        || v.kind() == Value::Kind::Boolean;
}

// An exact value in ten-thousandths; false for a whole number beyond every amount.
bool exactRaw(const Value& v, std::int64_t& raw)
{
    if (v.kind() == Value::Kind::Currency) {
        raw = v.toCurrency().raw();
        return true;
    }
    // Integers and booleans are scaled up to Currency's raw units; if the product overflows int64,
    // the function reports false instead of a wrapped raw value.
    return !__builtin_mul_overflow(v.toInt64(), Currency::Scale, &raw);
}

// A result beyond what an amount or a whole number holds is an error, never a wrapped number.
[[noreturn]] void outOfRange(const QString& op)
{
    throwError(Err::Overflow, QStringLiteral("'%1' gives a number out of range").arg(op));
}

QString textOf(const Value& v)
{
    return formatValue(v, Format::Text);
}

Value arithmetic(const QString& op, const Value& a, const Value& b)
{
    // A null operand yields null, so a missing value carries through arithmetic without raising.
    if (a.isNull() || b.isNull()) {
        return Value();
    }
    if (!isNumeric(a) || !isNumeric(b)) {
        throwError(Err::TypeMismatch, QStringLiteral("'%1' needs two numbers.").arg(op));
    }
    const bool money = a.kind() == Value::Kind::Currency || b.kind() == Value::Kind::Currency;
    const bool plus = op == QLatin1String("+");
    // An amount plus or minus any exact value is added in raw units and stays an amount. For
    // example, the amount 1.50 plus the integer 2 scales 2 up and gives the amount 3.50.
    if (money && isExact(a) && isExact(b) && (plus || op == QLatin1String("-"))) {
        std::int64_t x = 0;
        std::int64_t y = 0;
        std::int64_t r = 0;
        if (!exactRaw(a, x) || !exactRaw(b, y)
            || (plus ? __builtin_add_overflow(x, y, &r) : __builtin_sub_overflow(x, y, &r))) {
            outOfRange(op);
        }
        return Value(Currency::fromRaw(r));
    }
    // Two integers stay integers for +, - and *, but division always goes through doubles, so 7 /
    // 2 gives 3.5.
    if (!money && a.kind() == Value::Kind::Integer && b.kind() == Value::Kind::Integer
        && op != QLatin1String("/")) {
        const std::int64_t x = a.toInt64();
        const std::int64_t y = b.toInt64();
        std::int64_t r = 0;
        const bool wraps = plus        ? __builtin_add_overflow(x, y, &r)
            : op == QLatin1String("-") ? __builtin_sub_overflow(x, y, &r)
                                       : __builtin_mul_overflow(x, y, &r);
        if (wraps) {
            outOfRange(op);
        }
        return Value(static_cast<long long>(r));
    }
    // Every case left, including any division and any real operand, is computed in doubles.
    const double x = a.toDouble();
    const double y = b.toDouble();
    if (op == QLatin1String("/") && y == 0) {
        return Value(); // a ratio over nothing shows as nothing
    }
    const double r = plus          ? x + y
        : op == QLatin1String("-") ? x - y
        : op == QLatin1String("*") ? x * y
                                   : x / y;
    // An infinite or NaN result, such as 1e308 * 10, raises the same out-of-range error as integer
    // overflow.
    if (!std::isfinite(r)) {
        outOfRange(op);
    }
    // An amount times a number is converted back to an amount, and a failure of
    // Currency::fromDouble becomes the same overflow error.
    if (money && op == QLatin1String("*")) {
        try {
            return Value(Currency::fromDouble(r));
        } catch (const LqError&) {
            outOfRange(op);
        }
    }
    return Value(r);
}

// -v for an amount or a whole number; the most negative of them has no opposite.
Value negated(const Value& v, const QString& op)
{
    if (v.kind() == Value::Kind::Currency) {
        const std::int64_t raw = v.toCurrency().raw();
        if (raw == std::numeric_limits<std::int64_t>::min()) {
            outOfRange(op);
        }
        return Value(Currency::fromRaw(-raw));
    }
    if (v.kind() == Value::Kind::Integer) {
        const std::int64_t n = v.toInt64();
        if (n == std::numeric_limits<std::int64_t>::min()) {
            outOfRange(op);
        }
        return Value(static_cast<long long>(-n));
    }
    // Reals and booleans are negated as doubles.
    return Value(-v.toDouble());
}

Value callFunction(const Expr& e, const EvalContext& c)
{
    const QString& f = e.name;
    // Arguments are evaluated only when a function reads them, and each read evaluates again.
    auto arg = [&](size_t i) {
        return e.args.at(i)->evaluate(c);
    };
    if (f == QLatin1String("if")) {
        // Only the chosen branch is evaluated, so the branch not taken raises no error.
        return truthOf(arg(0)) ? arg(1) : arg(2);
    }
    if (f == QLatin1String("isnull")) {
        return Value(arg(0).isNull());
    }
    if (f == QLatin1String("today")) {
        return Value(c.today());
    }
    // page() and pages() give marker texts rather than numbers; usesPages finds the expressions
    // that contain them.
    if (f == QLatin1String("page")) {
        return Value(QString(PageMarker));
    }
    if (f == QLatin1String("pages")) {
        return Value(QString(PagesMarker));
    }
    if (f == QLatin1String("continued")) {
        return Value(c.continued());
    }
    if (f == QLatin1String("abs")) {
        const Value v = arg(0);
        if (v.isNull()) {
            return v;
        }
        // An amount stays an amount and goes through negated, which raises for the most negative
        // amount. Every other kind becomes a double, so abs(-3) gives 3.0.
        if (v.kind() == Value::Kind::Currency) {
            return v.toCurrency() < Currency() ? negated(v, f) : v;
        }
        return Value(std::abs(v.toDouble()));
    }
    if (f == QLatin1String("contains")) {
        // A case-insensitive substring test on the text forms of both sides, so
        // contains("Quarterly total", "TOTAL") is true.
        return Value(textOf(arg(0)).contains(textOf(arg(1)), Qt::CaseInsensitive));
    }
    if (f == QLatin1String("trim")) {
        const Value v = arg(0);
        return v.isNull() ? v : Value(textOf(v).trimmed());
    }
    if (f == QLatin1String("format")) {
        // The second argument must be one of these exact lower-case words, otherwise the call
        // raises.
        const QString how = arg(1).toStringOrEmpty();
        static const std::pair<const char*, Format> formats[]
            = { { "text", Format::Text },   { "money", Format::Money },      { "shares", Format::Shares },
                { "date", Format::Date },   { "number", Format::Number },    { "integer", Format::Integer },
                { "yesno", Format::YesNo }, { "pershare", Format::PerShare } };
        for (const auto& [word, format] : formats) {
            if (how == QLatin1String(word)) {
                return Value(formatValue(arg(0), format));
            }
        }
        throwError(Err::InvalidProcedureCall, QStringLiteral("Unknown format '%1'.").arg(how));
    }
    if (f == QLatin1String("lookup")) {
        // The table and the key and result columns are already stored on the node and its field
        // arguments; only the third argument is evaluated here.
        return c.lookup(e.table, e.args.at(1)->column, arg(2), e.args.at(3)->column);
    }
    throwError(Err::InvalidProcedureCall, QStringLiteral("Unknown function '%1'.").arg(f));
}

// The tokens of the expression language.
struct Token
{
    enum Type
    {
        End,
        Number,
        String,
        Field,
        Word,
        Symbol
    } type
        = End;
    QString text;
    qsizetype pos = 0;
};

class Parser
{
public:
    // The constructor reads the first token, so m_tok always holds the next unconsumed token.
    Parser(const QString& text, qsizetype pos, const QStringList& stops)
        : m_text(text)
        , m_pos(pos)
        , m_stops(stops)
    {
        advance();
    }

    ExprPtr parseAll()
    {
        ExprPtr e = parseOr();
        return e;
    }
    // Where the current, unread token starts, which is where the parsed expression ends.
    qsizetype stopPosition() const { return m_tok.pos; }
    bool atEnd() const { return m_tok.type == Token::End; }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace()) {
            ++m_pos;
        }
    }

    // Reads the token at m_pos into m_tok. At the end of the text it leaves an End token
    // positioned at the text's length.
    void advance()
    {
        skipBlanks();
        m_tok = Token();
        m_tok.pos = m_pos;
        if (m_pos >= m_text.size()) {
            return;
        }
        const QChar c = m_text.at(m_pos);
        // A text literal is enclosed in double quotes, and a doubled quote inside stands for one,
        // so "say ""hi""" reads as say "hi".
        if (c == QLatin1Char('"')) {
            QString s;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size()) {
                    fail(QStringLiteral("a text has no closing quote"), m_tok.pos);
                }
                if (m_text.at(m_pos) == QLatin1Char('"')) {
                    if (m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == QLatin1Char('"')) {
                        s += QLatin1Char('"');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                s += m_text.at(m_pos++);
            }
            m_tok.type = Token::String;
            m_tok.text = s;
            return;
        }
        if (c == QLatin1Char('[')) {
            // A field name runs to the first closing bracket, so it cannot contain ]; blanks
            // inside it are kept.
            const qsizetype close = m_text.indexOf(QLatin1Char(']'), m_pos);
            if (close < 0) {
                fail(QStringLiteral("a field name has no closing bracket"), m_pos);
            }
            m_tok.type = Token::Field;
            m_tok.text = m_text.mid(m_pos + 1, close - m_pos - 1);
            if (m_tok.text.trimmed().isEmpty()) {
                fail(QStringLiteral("an empty field name"), m_pos);
            }
            m_pos = close + 1;
            return;
        }
        if (c.isDigit()
            || (c == QLatin1Char('.') && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1).isDigit())) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size()
                   && (m_text.at(m_pos).isDigit() || m_text.at(m_pos) == QLatin1Char('.'))) {
                ++m_pos;
            }
            m_tok.type = Token::Number;
            m_tok.text = m_text.mid(start, m_pos - start);
            return;
        }
        if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size()
                   && (m_text.at(m_pos).isLetterOrNumber() || m_text.at(m_pos) == QLatin1Char('_'))) {
                ++m_pos;
            }
            m_tok.type = Token::Word;
            m_tok.text = m_text.mid(start, m_pos - start);
            // A stop word ends the expression. The word is left unread and the token becomes End
            // at its start, so the caller can resume at that word.
            if (m_stops.contains(m_tok.text)) {
                m_pos = start;
                m_tok = Token();
                m_tok.pos = start;
            }
            return;
        }
        // Two-character operators are tried first, so <= is not read as < followed by =.
        static const char* const twoChar[] = { "<>", "<=", ">=" };
        for (const char* s : twoChar) {
            if (m_text.mid(m_pos, 2) == QLatin1String(s)) {
                m_tok.type = Token::Symbol;
                m_tok.text = QLatin1String(s);
                m_pos += 2;
                return;
            }
        }
        // The dot is used only between a table alias and a [field].
        if (QStringLiteral("&+-*/=<>(),.").contains(c)) {
            m_tok.type = Token::Symbol;
            m_tok.text = c;
            ++m_pos;
            return;
        }
        fail(QStringLiteral("unexpected '%1'").arg(c), m_pos);
    }

    bool isSymbol(const char* s) const
    {
        return m_tok.type == Token::Symbol && m_tok.text == QLatin1String(s);
    }
    bool isWord(const char* s) const
    {
        // and, or and not match in any case.
        return m_tok.type == Token::Word && m_tok.text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    void expectSymbol(const char* s)
    {
        if (!isSymbol(s)) {
            fail(QStringLiteral("'%1' expected").arg(QLatin1String(s)), m_tok.pos);
        }
        advance();
    }

    // Counts the parser's own recursion, which a chain of parentheses or of "not" drives deeper
    // than the tree it builds.
    class Nested
    {
    public:
        // Each parseOr, not or unary minus adds one level. The destructor removes it again on
        // return or when an error is thrown.
        explicit Nested(Parser& p)
            : m_parser(p)
        {
            if (++m_parser.m_nesting > MaxExpressionDepth) {
                fail(QStringLiteral("the expression is nested more than %1 deep").arg(MaxExpressionDepth),
                     m_parser.m_tok.pos);
            }
        }
        ~Nested() { --m_parser.m_nesting; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& m_parser;
    };

    // The node's depth over its arguments; a chain like 1+1+... deepens the tree by each term.
    static ExprPtr measured(ExprPtr e, qsizetype pos)
    {
        // A left-leaning chain of n binary operators is n nodes deep, so a long sum is refused
        // here even though parsing it recurses only a little.
        int below = 0;
        for (const auto& a : e->args) {
            below = std::max(below, a->depth);
        }
        e->depth = below + 1;
        if (e->depth > MaxExpressionDepth) {
            fail(QStringLiteral("the expression is nested more than %1 deep").arg(MaxExpressionDepth), pos);
        }
        return e;
    }

    static ExprPtr binary(const QString& op, ExprPtr a, ExprPtr b, qsizetype pos)
    {
        auto e = std::make_unique<Expr>();
        e->kind = Expr::Kind::Binary;
        e->name = op;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return measured(std::move(e), pos);
    }

    ExprPtr parseOr()
    {
        // Every full expression, whether in parentheses or as a function argument, starts here, so
        // nested parentheses are counted at this point.
        const Nested nested(*this);
        ExprPtr e = parseAnd();
        while (isWord("or")) {
            const qsizetype pos = m_tok.pos;
            advance();
            e = binary(QStringLiteral("or"), std::move(e), parseAnd(), pos);
        }
        return e;
    }
    ExprPtr parseAnd()
    {
        ExprPtr e = parseNot();
        // and binds tighter than or, so a or b and c parses as a or (b and c).
        while (isWord("and")) {
            const qsizetype pos = m_tok.pos;
            advance();
            e = binary(QStringLiteral("and"), std::move(e), parseNot(), pos);
        }
        return e;
    }
    ExprPtr parseNot()
    {
        if (isWord("not")) {
            const Nested nested(*this);
            const qsizetype pos = m_tok.pos;
            advance();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Unary;
            e->name = QStringLiteral("not");
            // Recursing here lets not not x parse, and Nested counts each not.
            e->args.push_back(parseNot());
            return measured(std::move(e), pos);
        }
        return parseComparison();
    }
    ExprPtr parseComparison()
    {
        ExprPtr e = parseConcat();
        // At most one comparison is taken. After a = b, a second = is left unread, so a = b = c is
        // refused.
        for (const char* op : { "=", "<>", "<", ">", "<=", ">=" }) {
            if (isSymbol(op)) {
                const qsizetype pos = m_tok.pos;
                advance();
                return binary(QLatin1String(op), std::move(e), parseConcat(), pos);
            }
        }
        return e;
    }
    ExprPtr parseConcat()
    {
        ExprPtr e = parseSum();
        // & sits below + and -, so "n" & 1 + 2 joins "n" with the sum 3.
        while (isSymbol("&")) {
            const qsizetype pos = m_tok.pos;
            advance();
            e = binary(QStringLiteral("&"), std::move(e), parseSum(), pos);
        }
        return e;
    }
    ExprPtr parseSum()
    {
        ExprPtr e = parseProduct();
        while (isSymbol("+") || isSymbol("-")) {
            const QString op = m_tok.text;
            const qsizetype pos = m_tok.pos;
            advance();
            e = binary(op, std::move(e), parseProduct(), pos);
        }
        return e;
    }
    ExprPtr parseProduct()
    {
        ExprPtr e = parseUnary();
        // * and / bind tighter than + and - and group left, so 8 / 4 / 2 is (8 / 4) / 2, which is
        // 1.
        while (isSymbol("*") || isSymbol("/")) {
            const QString op = m_tok.text;
            const qsizetype pos = m_tok.pos;
            advance();
            e = binary(op, std::move(e), parseUnary(), pos);
        }
        return e;
    }
    ExprPtr parseUnary()
    {
        // Unary minus binds tighter than *, so -2 * 3 is (-2) * 3. A number written as -5 is a
        // negated 5 rather than a negative literal.
        if (isSymbol("-")) {
            const Nested nested(*this);
            const qsizetype pos = m_tok.pos;
            advance();
            auto e = std::make_unique<Expr>();
            e->kind = Expr::Kind::Unary;
            e->name = QStringLiteral("-");
            e->args.push_back(parseUnary());
            return measured(std::move(e), pos);
        }
        return parsePrimary();
    }

    ExprPtr parsePrimary()
    {
        auto e = std::make_unique<Expr>();
        // The token is copied because advance replaces m_tok.
        const Token t = m_tok;
        switch (t.type) {
        case Token::End:
            // fail never returns, so no case falls through into the next.
            fail(QStringLiteral("an expression is missing"), t.pos);
        case Token::Number: {
            advance();
            // A number with a dot becomes a real; one without becomes a 64-bit integer, so
            // 9223372036854775808 is out of range.
            if (t.text.contains(QLatin1Char('.'))) {
                bool ok = false;
                const double d = t.text.toDouble(&ok);
                if (!ok) {
                    fail(QStringLiteral("'%1' is no number").arg(t.text), t.pos);
                }
                e->literal = Value(d);
            } else {
                bool ok = false;
                e->literal = Value(t.text.toLongLong(&ok));
                if (!ok) {
                    fail(QStringLiteral("'%1' is out of range").arg(t.text), t.pos);
                }
            }
            return e;
        }
        case Token::String:
            advance();
            e->literal = Value(t.text);
            return e;
        case Token::Field:
            advance();
            e->kind = Expr::Kind::Field;
            e->name = t.text;
            return e;
        case Token::Symbol:
            // A parenthesized expression returns its inner tree with no node of its own, so
            // parentheses add no tree depth; Nested in parseOr counts them instead.
            if (isSymbol("(")) {
                advance();
                ExprPtr inner = parseOr();
                expectSymbol(")");
                return inner;
            }
            fail(QStringLiteral("unexpected '%1'").arg(t.text), t.pos);
        case Token::Word:
            break;
        }
        advance();
        // A word followed by a dot and a [field] is a field qualified by a table alias.
        if (isSymbol(".")) {
            advance();
            if (m_tok.type != Token::Field) {
                fail(QStringLiteral("a [field] expected after '%1.'").arg(t.text), m_tok.pos);
            }
            e->kind = Expr::Kind::Field;
            e->alias = t.text;
            e->name = m_tok.text;
            advance();
            return e;
        }
        // true, false and null match in any case; null leaves the node as constructed, with a
        // default Value as its literal.
        const QString word = t.text.toLower();
        if (word == QLatin1String("true") || word == QLatin1String("false")) {
            e->literal = Value(word == QLatin1String("true"));
            return e;
        }
        if (word == QLatin1String("null")) {
            return e;
        }
        // A bare word not followed by ( becomes a Name, which count() and lookup() take as a
        // table's name; evaluating a Name raises.
        if (!isSymbol("(")) {
            e->kind = Expr::Kind::Name;
            e->name = t.text;
            return e;
        }
        advance();
        e->kind = Expr::Kind::Call;
        // Call names are stored in lower case, so SUM and Sum both match in checkCall.
        e->name = word;
        if (!isSymbol(")")) {
            for (;;) {
                e->args.push_back(parseOr());
                if (!isSymbol(",")) {
                    break;
                }
                advance();
            }
        }
        expectSymbol(")");
        checkCall(*e, t.pos);
        return measured(std::move(e), t.pos);
    }

    // Sorts a call into an aggregate, whose node kind changes to Aggregate, or into a plain
    // function. Both lists fix the argument count, and any other name is refused while parsing
    // rather than during evaluation.
    static void checkCall(Expr& e, qsizetype pos)
    {
        static const std::pair<const char*, Aggregate> aggregates[]
            = { { "sum", Aggregate::Sum }, { "count", Aggregate::Count }, { "min", Aggregate::Min },
                { "max", Aggregate::Max }, { "first", Aggregate::First }, { "last", Aggregate::Last } };
        for (const auto& [word, fn] : aggregates) {
            if (e.name == QLatin1String(word)) {
                e.kind = Expr::Kind::Aggregate;
                e.aggregateFn = fn;
                if (e.args.size() != 1) {
                    fail(QStringLiteral("%1() takes one argument").arg(e.name), pos);
                }
                // count() takes a bare Name. The other aggregates take any expression that
                // contains no aggregate.
                if (fn == Aggregate::Count && e.args[0]->kind != Expr::Kind::Name) {
                    fail(QStringLiteral("count() takes a table's name"), pos);
                }
                if (fn != Aggregate::Count && e.args[0]->hasAggregate()) {
                    fail(QStringLiteral("an aggregate inside an aggregate"), pos);
                }
                return;
            }
        }
        static const std::pair<const char*, size_t> functions[]
            = { { "if", 3 },     { "isnull", 1 },    { "today", 0 },   { "page", 0 },
                { "pages", 0 },  { "continued", 0 }, { "abs", 1 },     { "trim", 1 },
                { "format", 2 }, { "lookup", 4 },    { "contains", 2 } };
        for (const auto& [word, count] : functions) {
            if (e.name == QLatin1String(word)) {
                if (e.args.size() != count) {
                    fail(QStringLiteral("%1() takes %2 argument(s)").arg(e.name).arg(count), pos);
                }
                // lookup's table and both fields must be plain, unqualified names; only the third
                // argument is a free expression.
                if (e.name == QLatin1String("lookup")
                    && (e.args[0]->kind != Expr::Kind::Name || e.args[1]->kind != Expr::Kind::Field
                        || e.args[3]->kind != Expr::Kind::Field || !e.args[1]->alias.isEmpty()
                        || !e.args[3]->alias.isEmpty())) {
                    fail(QStringLiteral("lookup() takes a table, a [key field], a value and a [field]"), pos);
                }
                return;
            }
        }
        fail(QStringLiteral("unknown function '%1'").arg(e.name), pos);
    }

    // A reference, so the text must outlive the parser; parseExpression uses both within one call.
    const QString& m_text;
    qsizetype m_pos;
    QStringList m_stops;
    Token m_tok;
    // Counts the parser's current recursion, separately from Expr::depth, which measures the built
    // tree.
    int m_nesting = 0;
};

} // namespace

// Gives outside callers + with the same exact-number and overflow rules.
Value addValues(const Value& a, const Value& b)
{
    return arithmetic(QStringLiteral("+"), a, b);
}

bool truthOf(const Value& value)
{
    // Null, empty text and zero are false and any date is true; amounts test their raw value, so
    // no double rounding is involved.
    switch (value.kind()) {
    case Value::Kind::Null:
        return false;
    case Value::Kind::Text:
        return !value.toString().isEmpty();
    case Value::Kind::Date:
        return true;
    case Value::Kind::Currency:
        return value.toCurrency().raw() != 0;
    default:
        return value.toDouble() != 0;
    }
}

// Nulls sort first and equal each other. Numbers compare by value across kinds, dates by time, and
// anything else, including a number against a text, by text form without case.
int compareValues(const Value& a, const Value& b)
{
    if (a.isNull() || b.isNull()) {
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    }
    if (isNumeric(a) && isNumeric(b)) {
        if (isExact(a) && isExact(b)) {
            // Two integers or booleans compare as int64, avoiding doubles, which cannot hold every
            // integer above 2^53 exactly.
            std::int64_t x = a.toInt64();
            std::int64_t y = b.toInt64();
            if (a.kind() != Value::Kind::Currency && b.kind() != Value::Kind::Currency) {
                return x < y ? -1 : (y < x ? 1 : 0);
            }
            // A whole number beyond every amount lies beyond the amount it is compared with.
            if (!exactRaw(a, x)) {
                return a.toInt64() < 0 ? -1 : 1;
            }
            if (!exactRaw(b, y)) {
                return b.toInt64() < 0 ? 1 : -1;
            }
            return x < y ? -1 : (y < x ? 1 : 0);
        }
        // A real on either side sends both values through doubles.
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    if (a.kind() == Value::Kind::Date && b.kind() == Value::Kind::Date) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    return textOf(a).compare(textOf(b), Qt::CaseInsensitive);
}

bool Expr::hasAggregate() const
{
    if (kind == Kind::Aggregate) {
        return true;
    }
    for (const auto& a : args) {
        if (a->hasAggregate()) {
            return true;
        }
    }
    return false;
}

// True when page() or pages() appears anywhere in the tree.
bool Expr::usesPages() const
{
    if (kind == Kind::Call && (name == QLatin1String("page") || name == QLatin1String("pages"))) {
        return true;
    }
    for (const auto& a : args) {
        if (a->usesPages()) {
            return true;
        }
    }
    return false;
}

Value Expr::evaluate(const EvalContext& c) const
{
    switch (kind) {
    case Kind::Literal:
        return literal;
    case Kind::Field:
        return c.field(table, column);
    case Kind::Name:
        // A Name is read only by count() and lookup() at parse time; evaluating one directly is an
        // error.
        throwError(Err::InvalidProcedureCall, QStringLiteral("'%1' is no value.").arg(name));
    case Kind::Aggregate:
        // The context returns the value held for the slot the aggregate was given.
        return c.aggregate(slot);
    case Kind::Call:
        return callFunction(*this, c);
    case Kind::Unary: {
        const Value v = args[0]->evaluate(c);
        if (name == QLatin1String("not")) {
            return Value(!truthOf(v));
        }
        // Minus keeps a null as null, while not of a null is true.
        return v.isNull() ? v : negated(v, name);
    }
    case Kind::Binary:
        break;
    }
    // and and or short-circuit, so the right side is evaluated, and can raise, only when it
    // decides the result.
    if (name == QLatin1String("and")) {
        return Value(truthOf(args[0]->evaluate(c)) && truthOf(args[1]->evaluate(c)));
    }
    if (name == QLatin1String("or")) {
        return Value(truthOf(args[0]->evaluate(c)) || truthOf(args[1]->evaluate(c)));
    }
    const Value a = args[0]->evaluate(c);
    const Value b = args[1]->evaluate(c);
    // & always gives text, whatever the kinds of its sides.
    if (name == QLatin1String("&")) {
        return Value(textOf(a) + textOf(b));
    }
    if (name.size() == 1 && QStringLiteral("+-*/").contains(name)) {
        return arithmetic(name, a, b);
    }
    // Any comparison with a null is false, including <> and null = null; isnull() is how to test
    // for null.
    if (a.isNull() || b.isNull()) {
        return Value(false);
    }
    const int order = compareValues(a, b);
    if (name == QLatin1String("=")) {
        return Value(order == 0);
    }
    if (name == QLatin1String("<>")) {
        return Value(order != 0);
    }
    if (name == QLatin1String("<")) {
        return Value(order < 0);
    }
    if (name == QLatin1String(">")) {
        return Value(order > 0);
    }
    if (name == QLatin1String("<=")) {
        return Value(order <= 0);
    }
    return Value(order >= 0);
}

// Parses from pos and then moves pos to where parsing stopped, which is the end of the text or the
// start of a stop word. Any other text left over raises an error.
ExprPtr parseExpression(const QString& text, qsizetype& pos, const QStringList& stopWords)
{
    Parser parser(text, pos, stopWords);
    ExprPtr e = parser.parseAll();
    if (!parser.atEnd()) {
        fail(QStringLiteral("unexpected text"), parser.stopPosition());
    }
    pos = parser.stopPosition();
    return e;
}

} // namespace report
