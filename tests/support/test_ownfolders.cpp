// Test programs run as a user would run them, with a home and a temporary folder made fresh for the
// run, leave nothing in either: not the per-user store the start-up writes, not a file dialog's
// history, not the folders they worked in.

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Everything under a folder, by its path from there.
QString entriesUnder(const QString& folder)
{
    QStringList found;
    // Hidden and system entries count too, so a dot folder such as .config left behind is seen.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        found << QDir(folder).relativeFilePath(it.next());
    }
    // Sorted so the comparison does not depend on the order the file system returns entries in.
    found.sort();
    return found.join(QStringLiteral(", "));
}

} // namespace

class TestOwnFolders : public QObject
{
    Q_OBJECT

private slots:
    void leavesUsersFoldersAlone_data();
    void leavesUsersFoldersAlone();
};

void TestOwnFolders::leavesUsersFoldersAlone_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("function");

    // Each row runs one test function of another test program, whose path comes from a build
    // definition, in a child process.
    QTest::newRow("the settings read writes the data folders to the per-user store")
        << QStringLiteral(TEST_REPORTDIALOGS) << QStringLiteral("taxReportOptions");
    QTest::newRow("a folder picker keeps its history")
        << QStringLiteral(TEST_WIDGETINTERACTION) << QStringLiteral("folderPickerEndsInSlash");
}

void TestOwnFolders::leavesUsersFoldersAlone()
{
    QFETCH(QString, program);
    QFETCH(QString, function);

    QTemporaryDir home;
    QTemporaryDir temp;
    QVERIFY(home.isValid() && temp.isValid());
    // The runtime folder exists beforehand with owner-only permissions, as XDG_RUNTIME_DIR
    // expects. That puts it in the before list, so only what the child adds under it counts.
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("run")));
    QVERIFY(QFile::setPermissions(home.filePath(QStringLiteral("run")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString before = entriesUnder(home.path());

    // Every per-user location points into the fresh home, and the offscreen platform lets the
    // child run without a display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral(".local/state")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, { function });
    // The child gets up to five minutes; on timeout the failure names the program.
    QVERIFY2(run.waitForFinished(300000), qPrintable(program));
    const QString output = QString::fromLocal8Bit(run.readAllStandardOutput() + run.readAllStandardError());
    // On a crash or nonzero exit, the child's combined output is the failure message.
    QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(output));

    // The home must list exactly what it did before, and the temporary folder must be empty.
    QCOMPARE(entriesUnder(home.path()), before);
    QCOMPARE(entriesUnder(temp.path()), QString());
}

QTEST_GUILESS_MAIN(TestOwnFolders)
#include "test_ownfolders.moc"
