#include "core/lockedpost.h"
#include "platform/db/database.h"
#include "platform/db/lqerror.h"
#include "platform/db/recordset.h"
#include "platform/db/workspace.h"
#include "support/scriptedinteraction.h"
#include "support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdio>

#include <unistd.h>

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
    void fileTakenAway_data();
    void fileTakenAway();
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

void TestLockedPost::fileTakenAway_data()
{
    QTest::addColumn<QString>("how"); // "removed", or "replaced" by a copy renamed over it
    QTest::addColumn<QString>("when"); // "before the post", "while it writes", "at its question"
    QTest::addColumn<int>("attempts");
    for (const char* how : { "removed", "replaced" }) {
        QTest::addRow("%s before the post", how) << how << "before the post" << 0;
        QTest::addRow("%s while it writes", how) << how << "while it writes" << 1;
        QTest::addRow("%s while its question waits", how) << how << "at its question" << 1;
    }
}

// Another program removes the file, or renames a copy over it: the post is refused once it holds the
// lock, with nothing written to either file, also when that happens while it writes or while its
// question waits.
void TestLockedPost::fileTakenAway()
{
    QFETCH(QString, how);
    QFETCH(QString, when);
    QFETCH(int, attempts);

    Fixture f;
    const QString copy = f.folder.file(QStringLiteral("copy.mdb"));
    // A second name of the file the program opened, whatever becomes of its path.
    const QString held = f.folder.file(QStringLiteral("held.mdb"));
    QCOMPARE(::link(QFile::encodeName(f.path).constData(), QFile::encodeName(held).constData()), 0);
    bool taken = false;
    const auto takeAway = [&] {
        if (taken) {
            return;
        }
        taken = true;
        if (how == QLatin1String("removed")) {
            QVERIFY(QFile::remove(f.path));
        } else {
            QVERIFY(QFile::copy(f.path, copy));
            QCOMPARE(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(f.path).constData()),
                     0);
        }
    };
    if (when == QLatin1String("before the post")) {
        takeAway();
    } else if (when == QLatin1String("at its question")) {
        f.script.setWhileAsked([&](const QString&) { takeAway(); });
        f.script.expectMsgBox(QStringLiteral("Same day"), QStringLiteral("Again?"), vbYesNo + vbQuestion,
                              vbYes);
    }
    f.script.expectMsgBox(QLatin1String(REMOVED_BY_OTHER_PROGRAM), FileReplacedRefusal(f.path).text,
                          vbOKOnly + vbExclamation, vbOK);
    int ran = 0;
    const PostEnd end = RunLockedPost(
        f.ws, f.file, [&](WriteTransaction& post, const PostAnswers& yes) -> std::optional<PostBox> {
            ++ran;
            if (when == QLatin1String("at its question") && !yes.contains(QStringLiteral("again"))) {
                return PostBox { QStringLiteral("Again?"), vbYesNo + vbQuestion, QStringLiteral("Same day"),
                                 QStringLiteral("again") };
            }
            f.addPortfolio(QStringLiteral("Posted"));
            if (when == QLatin1String("while it writes")) {
                takeAway();
            }
            post.Commit();
            return std::nullopt;
        });

    QCOMPARE(end, PostEnd::FileReplaced);
    QCOMPARE(ran, attempts);
    QCOMPARE(f.script.mismatches(), QString());
    QCOMPARE(f.ws.transactionLevel(), 0);
    QCOMPARE(QFileInfo::exists(f.path), how == QLatin1String("replaced"));
    for (const QString& path : { held, f.path }) {
        if (QFileInfo::exists(path)) {
            Workspace reader(QStringLiteral("Reader"));
            Database file = reader.OpenDatabase(path);
            QCOMPARE(joinedRows(file, QStringLiteral("SELECT [Port Name] FROM [Portfolio]")), QStringList());
        }
    }
}

QTEST_GUILESS_MAIN(TestLockedPost)
#include "test_lockedpost.moc"
