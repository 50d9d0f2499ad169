/*
 * Tests how the current taxpayer and portfolio are loaded from, kept from and reported on a
 * taxpayer file copied from a template into a temporary program folder. init builds the globals,
 * the scripted interaction and a fake main window, opens the copy through the global workspace and
 * inserts two clients and two portfolios. Each test then calls UpdateCurrClient or UpdateCurrPort
 * and reads the results back through the getters, the panel captions and the scripted message
 * boxes. cleanup tears this down and fails the test when the script saw an unexpected or missing
 * interaction.
 */
#include "core/shell/lq1.h"
#include "mainwin/main_dcs.h"
#include "platform/db/workspace.h"
#include "platform/ui/app.h"
#include "support/fakemainwindow.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"
#include "support/windowglobals.h"

#include <QFile>
#include <QTest>

#include <memory>

// The current taxpayer and portfolio, read from a real taxpayer file.
class TestMainDcs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void updateCurrClient_data();
    void updateCurrClient();
    void updateCurrPort_data();
    void updateCurrPort();
    void valuesOutliveTheFile();
    void failureTakesErrorExit();
    void unreadableYearEnd_data();
    void unreadableYearEnd();

private:
    // Inserts one [Client] row through bound parameters, so ampersands, markup and a Null Value
    // are stored exactly as given.
    void addClient(const QString& name, const QString& sort, const QString& code, const Value& line,
                   const Value& yearEnd);
    // Inserts one [Portfolio] row the same way; the client code need not match the current
    // taxpayer.
    void addPortfolio(const QString& name, const Value& line, const QString& code);

    // Created in init; cleanup releases all but m_folder, which is replaced at the next init.
    std::unique_ptr<TestProgramFolder> m_folder;
    std::unique_ptr<WindowGlobals> m_globals;
    std::unique_ptr<ScriptedInteraction> m_script;
    std::unique_ptr<ScopedInteraction> m_scope;
    std::unique_ptr<FakeMainWindow> m_window;
};

void TestMainDcs::init()
{
    failOnQtWarnings();
    m_folder = std::make_unique<TestProgramFolder>();
    m_globals = std::make_unique<WindowGlobals>(m_folder->path());
    m_script = std::make_unique<ScriptedInteraction>();
    m_scope = std::make_unique<ScopedInteraction>(*m_script);
    m_window = std::make_unique<FakeMainWindow>();
    // The trailing slash lets GetCurrClientDBName be compared with this path plus a bare file
    // name.
    gsTaxpayerPath = m_folder->clientFolder() + QLatin1Char('/');
    // The copy is named SMIT3015.mdb, the name the update calls and the expected message texts
    // use.
    const QString file = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"),
                                                         gsTaxpayerPath + QStringLiteral("SMIT3015.mdb"));
    gwsMain = std::make_unique<Workspace>();
    gdbClient = gwsMain->OpenDatabase(file);
    // SMITH carries an ampersand, markup and a trailing blank in its second line; JONES leaves
    // second line and year end Null.
    addClient(QStringLiteral("Smith & <b>Sons</b>"), QStringLiteral("Sons>, Smith &"),
              QStringLiteral("SMITH"), Value(QStringLiteral("Trust ")), Value(QDate(2005, 12, 31)));
    addClient(QStringLiteral("Jones"), QStringLiteral("Jones"), QStringLiteral("JONES"), Value(), Value());
    // This portfolio belongs to OTHER, yet it is still found while SMITH is current.
    addPortfolio(QStringLiteral("Growth & Income"), Value(QStringLiteral("Brokerage ")),
                 QStringLiteral("OTHER"));
    // The name holds %, [ ] and *, to show they are not treated as wildcards.
    addPortfolio(QStringLiteral("100% [Bonds]*"), Value(), QStringLiteral("SMITH"));
}

void TestMainDcs::cleanup()
{
    // The mismatches are read while the script still exists. They are compared only after
    // everything is released, because a failing QCOMPARE returns at once. m_scope was built on
    // *m_script, so it goes first.
    m_window.reset();
    const QString mismatches = m_script->mismatches();
    m_scope.reset();
    m_script.reset();
    m_globals.reset();
    QCOMPARE(mismatches, QString());
}

void TestMainDcs::addClient(const QString& name, const QString& sort, const QString& code, const Value& line,
                            const Value& yearEnd)
{
    gdbClient.Execute(
        SqlStatement(QStringLiteral("INSERT INTO [Client] ([Client Name], [Sort Name], [Client Code], "
                                    "[2nd Line], [Year End]) VALUES (:n, :s, :c, :l, :y)"),
                     { { QStringLiteral("n"), Value(name) },
                       { QStringLiteral("s"), Value(sort) },
                       { QStringLiteral("c"), Value(code) },
                       { QStringLiteral("l"), line },
                       { QStringLiteral("y"), yearEnd } }));
}

void TestMainDcs::addPortfolio(const QString& name, const Value& line, const QString& code)
{
    gdbClient.Execute(SqlStatement(
        QStringLiteral(
            "INSERT INTO [Portfolio] ([Port Name], [2nd Line], [Client Code]) VALUES (:n, :l, :c)"),
        { { QStringLiteral("n"), Value(name) },
          { QStringLiteral("l"), line },
          { QStringLiteral("c"), Value(code) } }));
}

void TestMainDcs::updateCurrClient_data()
{
    QTest::addColumn<QString>("code");
    // "[Client Name]", "[Sort Name]", "[Client Code]", "[2nd Line]", "[Year End]"
    QTest::addColumn<QStringList>("values");

    // The stored date 2005-12-31 is expected back as 12/31/2005.
    QTest::newRow("name with ampersand and markup, line keeps its blank")
        << QStringLiteral("SMITH")
        << QStringList { QStringLiteral("Smith & <b>Sons</b>"), QStringLiteral("Sons>, Smith &"),
                         QStringLiteral("SMITH"), QStringLiteral("Trust "), QStringLiteral("12/31/2005") };
    QTest::newRow("Null line and year end") << QStringLiteral("JONES")
                                            << QStringList { QStringLiteral("Jones"), QStringLiteral("Jones"),
                                                             QStringLiteral("JONES"), QString(), QString() };
    // The row is found despite the case, but [Client Code] reports the code as passed, "jones".
    QTest::newRow("code in other letter case")
        << QStringLiteral("jones")
        << QStringList { QStringLiteral("Jones"), QStringLiteral("Jones"), QStringLiteral("jones"), QString(),
                         QString() };
    // No matching row leaves every field empty, not the values from the earlier call.
    QTest::newRow("code without a row")
        << QStringLiteral("NOBODY") << QStringList { QString(), QString(), QString(), QString(), QString() };
}

void TestMainDcs::updateCurrClient()
{
    QFETCH(QString, code);
    QFETCH(QStringList, values);

    // Loading SMITH first shows the next call replaces the earlier values rather than keeping
    // them.
    UpdateCurrClient(QStringLiteral("OTHER.mdb"), QStringLiteral("SMITH")); // values to be replaced
    UpdateCurrClient(QStringLiteral("SMIT3015.mdb"), code);

    const QStringList keys
        = { QStringLiteral("[Client Name]"), QStringLiteral("[Sort Name]"), QStringLiteral("[Client Code]"),
            QStringLiteral("[2nd Line]"), QStringLiteral("[Year End]") };
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(GetCurrClientInfo(keys[i]), values[i]);
    }
    // Keys match only with exact brackets and case; a portfolio key or an empty key gives nothing.
    for (const char* other : { "[client name]", "Client Name", "[Port Name]", "" }) {
        QCOMPARE(GetCurrClientInfo(QString::fromUtf8(other)), QString());
    }
    QCOMPARE(GetCurrClientDBName(), gsTaxpayerPath + QStringLiteral("SMIT3015.mdb"));
    // The panel shows plain text: the name goes as stored.
    QCOMPARE(m_window->captions.value(QStringLiteral("pnlClient")), values[0]);
}

void TestMainDcs::updateCurrPort_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("portName");
    QTest::addColumn<QString>("line");

    // The lookup ignores case but returns the stored case, and the portfolio's second line loses
    // its trailing blank, unlike the client's "Trust ".
    QTest::newRow("stored letter case, trailing blank cut")
        << QStringLiteral("GROWTH & income") << QStringLiteral("Growth & Income")
        << QStringLiteral("Brokerage");
    QTest::newRow("wildcards match only themselves")
        << QStringLiteral("100% [bonds]*") << QStringLiteral("100% [Bonds]*") << QString();
    // "Growth%" finds nothing, so the name is compared literally, not as a LIKE pattern.
    QTest::newRow("pattern of another name") << QStringLiteral("Growth%") << QString() << QString();
    QTest::newRow("no such portfolio") << QStringLiteral("Savings") << QString() << QString();
}

void TestMainDcs::updateCurrPort()
{
    QFETCH(QString, name);
    QFETCH(QString, portName);
    QFETCH(QString, line);

    UpdateCurrClient(QStringLiteral("SMIT3015.mdb"), QStringLiteral("SMITH"));
    // Loading a portfolio first shows a failed lookup clears the earlier values.
    UpdateCurrPort(QStringLiteral("Growth & Income")); // values to be replaced
    UpdateCurrPort(name);

    QCOMPARE(GetCurrPortInfo(QStringLiteral("[Port Name]")), portName);
    QCOMPARE(GetCurrPortInfo(QStringLiteral("[2nd Line]")), line);
    // The taxpayer's code, not the portfolio row's.
    QCOMPARE(GetCurrPortInfo(QStringLiteral("[Client Code]")), QStringLiteral("SMITH"));
    QCOMPARE(GetCurrPortInfo(QStringLiteral("[port name]")), QString());
    QCOMPARE(m_window->captions.value(QStringLiteral("pnlPortfolio")), portName);
}

void TestMainDcs::valuesOutliveTheFile()
{
    UpdateCurrClient(QStringLiteral("SMIT3015.mdb"), QStringLiteral("SMITH"));
    UpdateCurrPort(QStringLiteral("Growth & Income"));
    // With the file closed, the getters still answer, so the values are held in memory.
    gdbClient.Close();

    QCOMPARE(GetCurrClientInfo(QStringLiteral("[Client Name]")), QStringLiteral("Smith & <b>Sons</b>"));
    QCOMPARE(GetCurrPortInfo(QStringLiteral("[Port Name]")), QStringLiteral("Growth & Income"));
    QCOMPARE(GetCurrClientDBName(), gsTaxpayerPath + QStringLiteral("SMIT3015.mdb"));
}

void TestMainDcs::failureTakesErrorExit()
{
    UpdateCurrClient(QStringLiteral("SMIT3015.mdb"), QStringLiteral("SMITH"));
    // Without the table, UpdateCurrPort fails. A critical box naming the routine is expected and
    // answered OK.
    gdbClient.Execute(SqlStatement(QStringLiteral("DROP TABLE [Portfolio]")));
    m_script->expectMsgBoxContaining(QStringLiteral("Warning!"),
                                     QStringLiteral("Location:           UpdateCurrPort"),
                                     vbOKOnly + vbCritical, vbOK);

    UpdateCurrPort(QStringLiteral("Growth & Income"));

    // The failure ends the process once, and the current taxpayer is left as it was.
    QCOMPARE(m_script->endProcessCalls(), 1);
    QCOMPARE(GetCurrClientInfo(QStringLiteral("[Client Name]")), QStringLiteral("Smith & <b>Sons</b>"));
}

void TestMainDcs::unreadableYearEnd_data()
{
    QTest::addColumn<QString>("stored");
    // Each value is an SQL literal spliced into the UPDATE, hence the quotes and the X'' blob
    // form.
    QTest::newRow("text") << "'someday'";
    QTest::newRow("blob") << "X'00FF'";
}

// A year end written as something else than a date: the taxpayer is not made current, the message
// names the file, the table and the row, and the program goes on with the file unchanged.
void TestMainDcs::unreadableYearEnd()
{
    QFETCH(QString, stored);
    gdbClient.Execute(SqlStatement(
        QStringLiteral("UPDATE [Client] SET [Year End] = %1 WHERE [Client Code] = 'SMITH'").arg(stored)));
    // The file's bytes are kept to show afterwards that the failed load wrote nothing.
    QFile file(gdbClient.Name());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    m_script->expectMsgBoxContaining(
        QStringLiteral("Warning!"),
        QStringLiteral("(file SMIT3015.mdb, table Client, row Client Code SMITH, field Year End)"),
        vbOKOnly + vbExclamation, vbOK);

    UpdateCurrClient(QStringLiteral("SMIT3015.mdb"), QStringLiteral("SMITH"));

    // An unreadable year end warns but does not end the process, and leaves no taxpayer current.
    QCOMPARE(m_script->endProcessCalls(), 0);
    QCOMPARE(GetCurrClientInfo(QStringLiteral("[Client Name]")), QString());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestMainDcs)
#include "test_main_dcs.moc"
