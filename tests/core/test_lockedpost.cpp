#include "core/lockedpost.h"
#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QTest>

// A post runs only where rolling its attempt back lets the file's lock go: inside an open transaction
// it would show its boxes while that transaction keeps the file locked, so it is refused, in every
// build, before its attempt runs.
namespace {

struct Fixture
{
    Fixture()
    {
        path = TestProgramFolder::copyTemplate(QStringLiteral("LQ_CLNT.MDB"),
                                               folder.file(QStringLiteral("t.mdb")));
        file = ws.OpenDatabase(path);
    }
    QStringList portfolios()
    {
        return joinedRows(file, QStringLiteral("SELECT [Port Name] FROM [Portfolio]"));
    }
    void addPortfolio(const QString& name)
    {
        file.Execute(SqlStatement(QStringLiteral("INSERT INTO [Portfolio] ([Port Name]) VALUES (:p)"),
                                  { { QStringLiteral("p"), name } }));
    }

    TestProgramFolder folder;
    QString path;
    Workspace ws { QStringLiteral("Posts") };
    Database file;
    ScriptedInteraction script;
    ScopedInteraction installed { script };
};

} // namespace

class TestLockedPost : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void refusedInsideATransaction_data();
    void refusedInsideATransaction();
};

void TestLockedPost::refusedInsideATransaction_data()
{
    QTest::addColumn<QString>("open"); // the transaction open around the post
    QTest::newRow("none: the post runs") << "";
    QTest::newRow("a transaction") << "transaction";
    QTest::newRow("a write transaction") << "write";
}

void TestLockedPost::refusedInsideATransaction()
{
    QFETCH(QString, open);

    Fixture f;
    std::optional<Transaction> plain;
    std::optional<WriteTransaction> locked;
    if (open == QLatin1String("transaction")) {
        plain.emplace(f.ws);
    } else if (open == QLatin1String("write")) {
        locked.emplace(f.ws, f.file);
    }
    Transaction* outer = plain ? &*plain : locked ? &*locked : nullptr;
    if (outer) {
        f.addPortfolio(QStringLiteral("Outer"));
    }
    int attempts = 0;
    QString text;
    const int error = errorOf(
        [&] {
            RunLockedPost(f.ws, f.file,
                          [&](WriteTransaction& post, const PostAnswers&) -> std::optional<PostBox> {
                              ++attempts;
                              f.addPortfolio(QStringLiteral("Posted"));
                              post.Commit();
                              return std::nullopt;
                          });
        },
        &text);

    QCOMPARE(error, outer ? Err::InvalidProcedureCall : 0);
    QCOMPARE(attempts, outer ? 0 : 1);
    if (outer) {
        QVERIFY2(text.contains(QLatin1String("inside an open database transaction")), qPrintable(text));
        // The open transaction goes on as it was.
        QCOMPARE(f.ws.transactionLevel(), 1);
        QCOMPARE(f.portfolios(), QStringList { "Outer" });
        outer->Commit();
        QCOMPARE(f.portfolios(), QStringList { "Outer" });
        QCOMPARE(f.script.asked(), QStringList());
    } else {
        QCOMPARE(f.portfolios(), QStringList { "Posted" });
    }
}

QTEST_GUILESS_MAIN(TestLockedPost)
#include "test_lockedpost.moc"
