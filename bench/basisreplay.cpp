#include "basisreplay.h"

#include "basissession.h"

#include "core/mainwindow.h"
#include "core/shell/coreforms.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "lots/blocks.h"
#include "lots/dlgadjustblockform.h"
#include "lots/dlgbuyreinvestform.h"
#include "lots/dlgsplitdivform.h"
#include "lots/f_adjst.h"
#include "lots/f_buyrnv.h"
#include "lots/f_sptdiv.h"
#include "lots/lotsforms.h"
#include "mainwin/datasource.h"
#include "mainwin/db_port.h"
#include "mainwin/dlgaddmodsecform.h"
#include "mainwin/dlgnewmodportform.h"
#include "mainwin/f_amsec.h"
#include "mainwin/f_nmport.h"
#include "mainwin/frmmain.h"
#include "mainwin/secdisp.h"
#include "mainwin/securityforms.h"
#include "mainwin/taxpayerforms.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/ui/forms.h"
#include "sales/db_meth.h"
#include "sales/dlgmethodform.h"
#include "sales/dlgpicksharesform.h"
#include "sales/dlgsellsharesform.h"
#include "sales/f_sell1.h"
#include "sales/f_sell2.h"
#include "sales/f_selspc.h"
#include "sales/salesforms.h"
#include "sales/sellmeth.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

// What an entry's dialog is given and how it is sent on: the procedure its OK button calls.
using Driver = std::function<void()>;

// The seam while replaying. A question is answered Yes, but where the answer table says otherwise;
// every other box gets its default and what it says is kept, as the reason should the entry be
// refused. A dialog the program shows is worked by the entry's driver: shown, given its values and
// sent on. One the program shows again after a refusal is closed, as Cancel would. A further dialog
// of the entry (the pick's number prompt) that stays open after its OK refused what it was given:
// it is closed with its Cancel, and the whole entry is refused.
class ReplayInteraction : public QuietInteraction
{
public:
    int msgBox(const QString& prompt, int style, const QString& title) override
    {
        const std::vector<int> buttons = msgBoxButtons(style);
        if (std::find(buttons.begin(), buttons.end(), vbYes) != buttons.end()) {
            // A name typed for a symbol the Security Symbols File knows leaves the file's own.
            return title == QLatin1String("Information has been changed!") ? vbNo : vbYes;
        }
        m_said << QString(prompt).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified();
        return msgBoxDefaultAnswer(style);
    }

    int showModal(QObject* dialog) override
    {
        auto* widget = qobject_cast<QWidget*>(dialog);
        const QString name = dialog ? dialog->objectName() : QString();
        QList<Driver>& queued = m_drivers[name];
        if (!widget || queued.isEmpty()) {
            // The entry's dialog shown again: the program did not take what it was given. Any
            // other dialog nobody expected is closed as Cancel would.
            m_refused = m_refused || name == m_form;
            return 0;
        }
        const Driver driver = queued.takeFirst();
        widget->show();
        driver();
        // The entry's dialog staying on screen after its OK did not take it either.
        if (Forms::IsLoaded(name) && widget->isVisible()) {
            m_refused = true;
            auto* cancel = widget->findChild<QAbstractButton*>(QStringLiteral("btnCancel"));
            if (name != m_form && cancel) {
                cancel->click();
            }
            widget->hide();
        }
        return 0;
    }

    // A new entry: no dialog expected, nothing said.
    void reset()
    {
        m_form.clear();
        m_drivers.clear();
        m_refused = false;
        m_said.clear();
    }
    // The entry's dialog, the form given, worked by the driver.
    void expect(const char* form, Driver driver)
    {
        m_form = QLatin1String(form);
        m_drivers[m_form] << std::move(driver);
    }
    // The driver of a further dialog of the entry, in the order they come.
    void also(const char* form, Driver driver) { m_drivers[QLatin1String(form)] << std::move(driver); }
    // Whether the entry's dialog did not take it, or never came; and what the program said meanwhile.
    bool refused() const { return m_refused || !m_drivers.value(m_form).isEmpty(); }
    // Whether a dialog of the entry has already refused what it was given.
    bool windowRefused() const { return m_refused; }
    QString said() const { return m_said.join(QStringLiteral(" / ")); }

private:
    QString m_form;
    QHash<QString, QList<Driver>> m_drivers;
    bool m_refused = false;
    QStringList m_said;
};

// A number as a user types it: its shortest decimal text, without exponent.
QString typedNumber(double v)
{
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

// The text of a field as a user types it: amounts and share counts are decimal text; a date comes
// as yyyy-mm-dd and is typed mm/dd/yyyy.
QString field(const QJsonObject& o, const char* name)
{
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isString() ? v.toString() : v.isDouble() ? typedNumber(v.toDouble()) : QString();
}

std::optional<QString> typedDate(const QJsonObject& o)
{
    const QDate date = QDate::fromString(field(o, "date"), Qt::ISODate);
    return date.isValid() ? std::optional<QString>(formatUsDate(date)) : std::nullopt;
}

bool exists(const QString& sql, const QList<QPair<QString, Value>>& values)
{
    return !gdbClient.OpenRecordset(SqlStatement(sql, values), dbOpenSnapshot).Eof();
}

class Replayer
{
public:
    explicit Replayer(const QString& taxpayerPath)
        : m_session(taxpayerPath)
        , m_previous(setInteraction(&m_ui))
    {
        registerCoreForms();
        registerTaxpayerForms();
        registerSecurityForms();
        registerLotsForms();
        registerSalesForms();
        m_window = std::make_unique<FrmMain>();
        setMainWindow(m_window.get());
        if (m_session.ok()) {
            frmMain().UpdateCurrClient(QFileInfo(taxpayerPath).fileName(), QStringLiteral("BENCH"));
            State(CLIENTOPEN);
        }
    }
    ~Replayer()
    {
        Forms::UnloadAll();
        setMainWindow(nullptr);
        m_window.reset();
        setInteraction(m_previous);
    }
    Replayer(const Replayer&) = delete;
    Replayer& operator=(const Replayer&) = delete;

    bool ok() const { return m_session.ok(); }

    // The entry's outcome: nothing when done, else why it was refused.
    std::optional<QString> Play(const QJsonObject& o)
    {
        m_ui.reset();
        m_problem.reset();
        const QString op = field(o, "op");
        if (o.contains(QLatin1String("date")) && !typedDate(o)) {
            return QStringLiteral("no date ") + field(o, "date");
        }
        if (op == QLatin1String("portfolio")) {
            return portfolio(o);
        }
        if (op == QLatin1String("security")) {
            return security(o);
        }
        if (op == QLatin1String("method")) {
            return method(o);
        }
        if (op == QLatin1String("buy")) {
            return buy(o);
        }
        if (op == QLatin1String("sell")) {
            return sell(o);
        }
        if (op == QLatin1String("split")) {
            return split(o);
        }
        if (op == QLatin1String("adjust")) {
            return adjust(o);
        }
        if (op == QLatin1String("delete_block")) {
            return deleteBlock(o);
        }
        return QStringLiteral("no such entry: ") + op;
    }

private:
    // Runs the command that shows the dialog the driver works; the entry's outcome.
    std::optional<QString> through(const char* form, const std::function<void()>& command, Driver driver)
    {
        m_ui.expect(form, std::move(driver));
        command();
        if (m_problem) {
            return m_problem;
        }
        if (!m_ui.refused()) {
            return std::nullopt;
        }
        const QString said = m_ui.said();
        return said.isEmpty() ? QStringLiteral("the program did not take it") : said;
    }

    std::optional<QString> openPortfolio(const QString& port)
    {
        if (!exists(QStringLiteral("SELECT 1 FROM [Portfolio] WHERE [Port Name] = :p"), { { "p", port } })) {
            return QStringLiteral("no portfolio ") + port;
        }
        if (State(STATE_QUERY) < PORTOPEN
            || frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")) != port) {
            OpenPort(port);
        }
        return std::nullopt;
    }

    std::optional<QString> showSecurity(const QJsonObject& o)
    {
        const QString port = field(o, "port");
        const QString symbol = field(o, "symbol");
        if (std::optional<QString> refused = openPortfolio(port)) {
            return refused;
        }
        if (!exists(QStringLiteral("SELECT 1 FROM [Security] WHERE [Port Name] = :p AND [Sec Symbol] = :s"),
                    { { "p", port }, { "s", symbol } })) {
            return QStringLiteral("no security ") + symbol + QStringLiteral(" in ") + port;
        }
        DisplaySecurity(symbol);
        return std::nullopt;
    }

    std::optional<QString> selectBlock(const QString& blockID)
    {
        DataSource& blocks = dcBlocks();
        for (int row = 0; row < blocks.RecordCount(); ++row) {
            if (blocks.cell(row, 0).toStringOrEmpty() == blockID) {
                blocks.setCurrentRow(row);
                UpdateTransInBlock(DisplayTransIndex());
                return std::nullopt;
            }
        }
        return QStringLiteral("no block ") + blockID;
    }

    std::optional<QString> portfolio(const QJsonObject& o)
    {
        namespace D = dlgNewModPortForm;
        return through("dlgNewModPort", ShowNewPort, [&] {
            Forms::SetText(D::txtPortName, field(o, "name"));
            NewModPort_OK();
        });
    }

    std::optional<QString> security(const QJsonObject& o)
    {
        namespace D = dlgAddModSecForm;
        if (std::optional<QString> refused = openPortfolio(field(o, "port"))) {
            return refused;
        }
        return through("dlgAddModSec", ShowAddSec, [&] {
            Forms::SetText(D::txtSymbol, field(o, "symbol"));
            FillInNameCusip();
            if (!o.value(QLatin1String("name")).isUndefined()) {
                Forms::SetText(D::txtSecName, field(o, "name"));
            }
            AddModSec_Ok();
        });
    }

    std::optional<QString> buy(const QJsonObject& o)
    {
        namespace D = dlgBuyReinvestForm;
        if (std::optional<QString> refused = showSecurity(o)) {
            return refused;
        }
        const bool reinvest = field(o, "type") == QLatin1String("20");
        if (!reinvest && field(o, "type") != QLatin1String("10")) {
            return QStringLiteral("no such type ") + field(o, "type");
        }
        return through("dlgBuyReinvest", reinvest ? ShowReinvest : ShowBuyShares, [&] {
            Forms::SetText(D::dtDate, typedDate(o).value_or(QString()));
            Forms::SetText(D::CurrCostOfShares, field(o, "cost"));
            Forms::SetText(D::DblNumShares, field(o, "shares"));
            Forms::SetText(D::CurrFee, field(o, "fee"));
            Forms::SetText(D::txtNotes, field(o, "notes"));
            BuyReinvest_OK(false);
        });
    }

    std::optional<QString> method(const QJsonObject& o)
    {
        namespace D = dlgMethodForm;
        const QString symbol = field(o, "symbol");
        bool ok = false;
        const int code = field(o, "method").toInt(&ok);
        if (!ok || code < SELL_SPECIFIC_ID || code > SELL_AVERAGE_DOUBLE) {
            return QStringLiteral("no such method ") + field(o, "method");
        }
        // The symbol's method holds in every portfolio; the command works on the security shown.
        Recordset held = gdbClient.OpenRecordset(
            SqlStatement(
                QStringLiteral(
                    "SELECT [Port Name] FROM [Security] WHERE [Sec Symbol] = :s ORDER BY [Port Name]"),
                { { QStringLiteral("s"), symbol } }),
            dbOpenSnapshot);
        if (held.Eof()) {
            return QStringLiteral("no security ") + symbol;
        }
        QJsonObject shown = o;
        shown.insert(QStringLiteral("port"), held.Fields(0).toString());
        held.Close();
        if (std::optional<QString> refused = showSecurity(shown)) {
            return refused;
        }
        return through("dlgMethod", SetNewSellMethod, [code] {
            Forms::SetValue(D::CSoptMethod, code);
            Method_OK();
        });
    }

    std::optional<QString> sell(const QJsonObject& o)
    {
        namespace S = dlgSellSharesForm;
        namespace P = dlgSellSpecificForm;
        namespace N = dlgNumSharesForm;
        if (std::optional<QString> refused = showSecurity(o)) {
            return refused;
        }
        QList<QPair<QString, QString>> picks;
        for (const QJsonValue& pick : o.value(QLatin1String("picks")).toArray()) {
            const QJsonArray p = pick.toArray();
            const QJsonValue shares = p.at(1);
            picks.append({ p.at(0).toString(),
                           shares.isString() ? shares.toString() : typedNumber(shares.toDouble()) });
        }
        // A symbol without a method takes, for this first sale, the one that picks by hand when
        // there are picks, else FIFO; the post stores it.
        const std::int16_t stored = StoredSellMethod();
        const std::int16_t method = stored != SELL_NOT_SELECTED ? stored
            : picks.isEmpty()                                   ? SELL_FIFO
                                                                : SELL_SPECIFIC_ID;
        const bool byHand = method == SELL_SPECIFIC_ID || method == SELL_AVERAGE_DOUBLE;
        if (byHand) {
            for (const auto& pick : picks) {
                m_ui.also(N::form.name, [shares = pick.second] {
                    Forms::SetText(N::DblNumShares, shares);
                    NumShares_OK();
                });
            }
            m_ui.also(P::form.name, [this, picks] {
                for (const auto& pick : picks) {
                    qsizetype row = -1;
                    for (qsizetype i = 0; i < gaSharesLeft.size() && !gbSharesLeftEmpty; ++i) {
                        if (gaSharesLeft[i].BlockID == pick.first) {
                            row = i;
                        }
                    }
                    if (row < 0) {
                        m_problem = QStringLiteral("no shares left in block ") + pick.first;
                        SellSpecific_Cancel();
                        return;
                    }
                    Forms::SetProperty(P::SSdgSharesLeft, "row", int(row));
                    SellSpecific_Add();
                    if (m_ui.windowRefused()) {
                        SellSpecific_Cancel();
                        return;
                    }
                }
                SellSpecific_OK();
            });
        }
        return through(S::form.name, ShowSellShares, [&] {
            Forms::SetText(S::dtDate, typedDate(o).value_or(QString()));
            if (stored == SELL_NOT_SELECTED) {
                Forms::SetCaption(S::SScboSellMethod, GetSellName(method));
                SellMethodChange();
            }
            Forms::SetText(S::CurrSalePrice, field(o, "price"));
            Forms::SetText(S::CurrFee, field(o, "fee"));
            Forms::SetText(S::txtNotes, field(o, "notes"));
            if (byHand) {
                NumSharesSS_Click();
                if (m_problem || m_ui.windowRefused()) {
                    SellShares_Cancel();
                    return;
                }
            } else {
                Forms::SetText(S::DblNumShares, field(o, "shares"));
            }
            SellShares_OK(false);
        });
    }

    std::optional<QString> split(const QJsonObject& o)
    {
        namespace D = dlgSplitDivForm;
        if (std::optional<QString> refused = showSecurity(o)) {
            return refused;
        }
        const QString type = field(o, "type");
        if (type != QLatin1String("11") && type != QLatin1String("21")) {
            return QStringLiteral("no such type ") + type;
        }
        const QString scope = field(o, "scope");
        if (scope == QLatin1String("one")) {
            if (std::optional<QString> refused = selectBlock(field(o, "block"))) {
                return refused;
            }
        } else if (scope != QLatin1String("all")) {
            return QStringLiteral("no such scope ") + scope;
        }
        return through(
            "dlgSplitDiv",
            [&] { ShowSplit(QLatin1String(type == QLatin1String("11") ? STOCK_SPLIT : STOCK_DIVIDEND)); },
            [&] {
                Forms::SetValue(D::CSoptBlocks, scope == QLatin1String("all") ? 1 : 0);
                Forms::SetText(D::dtDate, typedDate(o).value_or(QString()));
                Forms::SetText(D::DblPreRatio, field(o, "pre"));
                Forms::SetText(D::DblPostRatio, field(o, "post"));
                Forms::SetText(D::txtNotes, field(o, "notes"));
                SplitDiv_OK(false);
            });
    }

    std::optional<QString> adjust(const QJsonObject& o)
    {
        namespace D = dlgAdjustBlockForm;
        if (std::optional<QString> refused = showSecurity(o)) {
            return refused;
        }
        if (std::optional<QString> refused = selectBlock(field(o, "block"))) {
            return refused;
        }
        return through("dlgAdjustBlock", ShowAdjustBlock, [&] {
            Forms::SetText(D::dtDate, typedDate(o).value_or(QString()));
            Forms::SetText(D::DblNumShares, field(o, "shares"));
            Forms::SetText(D::CurrCostBasis, field(o, "cost"));
            Forms::SetText(D::txtNotes, field(o, "notes"));
            AdjustBlock_OK();
        });
    }

    // The main window's Delete Block on the entry's block; its question is answered Yes.
    std::optional<QString> deleteBlock(const QJsonObject& o)
    {
        if (std::optional<QString> refused = showSecurity(o)) {
            return refused;
        }
        const QString blockID = field(o, "block");
        if (std::optional<QString> refused = selectBlock(blockID)) {
            return refused;
        }
        const Value blockNo = dcBlocks().Columns(1);
        DeleteBlock();
        if (!exists(QStringLiteral("SELECT 1 FROM [Blocks] WHERE [Block No] = :b"), { { "b", blockNo } })) {
            return std::nullopt;
        }
        const QString said = m_ui.said();
        return said.isEmpty() ? QStringLiteral("the program did not take it") : said;
    }

    BasisSession m_session;
    ReplayInteraction m_ui;
    std::optional<QString> m_problem; // what the replay itself found wrong inside a dialog
    Interaction* m_previous;
    std::unique_ptr<FrmMain> m_window;
};

} // namespace

int ReplayActions(const QString& actionsPath, const QString& taxpayerPath, QStringList* refused)
{
    QFile actions(actionsPath);
    if (!actions.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(actionsPath));
        return 1;
    }
    if (!BasisSession::CreateTaxpayer(taxpayerPath)) {
        return 1;
    }
    Replayer replayer(taxpayerPath);
    if (!replayer.ok()) {
        return 1;
    }
    for (int line = 1; !actions.atEnd(); ++line) {
        const QByteArray text = actions.readLine().trimmed();
        if (text.isEmpty()) {
            continue;
        }
        QJsonParseError error {};
        const QJsonDocument entry = QJsonDocument::fromJson(text, &error);
        const std::optional<QString> reason = entry.isObject()
            ? replayer.Play(entry.object())
            : std::optional<QString>(QStringLiteral("no entry: ") + error.errorString());
        if (reason) {
            const QString said = QStringLiteral("refused %1: %2").arg(line).arg(*reason);
            std::printf("%s\n", qPrintable(said));
            if (refused) {
                *refused << said;
            }
        }
    }
    return 0;
}
