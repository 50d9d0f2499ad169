/*
 * Checks FileUtilComponent's FileExists, FindFiles and GetFileFolder with Qt data-driven tests,
 * where each _data slot builds a table of named rows and the slot of the same name runs once per
 * row, fetching the columns by name. initTestCase fills one temporary folder that every row of the
 * first two tests shares, and those rows then probe it with plain names and wildcard patterns.
 * GetFileFolder works on path strings alone, so its rows need no files. Together the rows fix how
 * case, brackets, hidden files, folders and missing folders are treated.
 */
#include "platform/settings/fileutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestFileUtil : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void fileExists_data();
    void fileExists();
    void findFiles_data();
    void findFiles();
    void getFileFolder_data();
    void getFileFolder();

private:
    // Created once for the whole class and removed with it, so every row of fileExists and
    // findFiles sees the same files.
    QTemporaryDir m_dir;
    FileUtilComponent m_fileUtil;
};

// A taxpayer folder: data files in either case, a leftover, a bracketed name, a hidden file, a
// subfolder whose name matches the patterns too.
void TestFileUtil::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // notes.txt is the one name that matches no *.mdb row, and .hidden.mdb matches *.mdb yet
    // appears in no expected result.
    for (const char* name : { "A.MDB", "b.mdb", "~tmp1.mdb", "a[1].mdb", ".hidden.mdb", "notes.txt" }) {
        QFile file(m_dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // A folder whose name fits *.bak lets the "*.bak" rows show that folders are neither found nor
    // counted.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.bak")));
}

void TestFileUtil::fileExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");

    QTest::newRow("file") << "b.mdb" << true;
    QTest::newRow("missing file") << "c.mdb" << false;
    // Only b.mdb and A.MDB exist, so a plain name must match in case: B.MDB finds neither.
    QTest::newRow("name in other case") << "B.MDB" << false;
    QTest::newRow("folder is no file") << "folder.bak" << false;
    QTest::newRow("star") << "*.mdb" << true;
    QTest::newRow("star, other case") << "*.MDB" << true;
    QTest::newRow("leftover pattern") << "~*.mdb" << true;
    // One character before .mdb, met by A.MDB and b.mdb.
    QTest::newRow("question mark") << "?.mdb" << true;
    // If brackets were a character class, a[1]* would mean "a1" followed by anything, which no
    // file has; true here means the brackets match themselves in a[1].mdb.
    QTest::newRow("bracket is literal") << "a[1]*" << true;
    QTest::newRow("bracket is no class") << "a1*" << false;
    QTest::newRow("no match") << "*.bak" << false;
    // .h* would match .hidden.mdb, so false means files whose names start with a dot are skipped.
    QTest::newRow("hidden file not matched") << ".h*" << false;
    QTest::newRow("pattern in missing folder") << "no such folder/*.mdb" << false;
    QTest::newRow("file in missing folder") << "no such folder/b.mdb" << false;
}

void TestFileUtil::fileExists()
{
    QFETCH(QString, name);
    QFETCH(bool, expected);

    // The name is joined under the temporary folder with a slash, so rows with a folder part look
    // beneath it.
    QCOMPARE(m_fileUtil.FileExists(m_dir.path() + u'/' + name), expected);
}

void TestFileUtil::findFiles_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("data files") << ""
                                << "*.mdb" << QStringList { "A.MDB", "a[1].mdb", "b.mdb", "~tmp1.mdb" };
    // Appending "/" leaves a trailing slash on the folder, and the upper-case .MDB still finds the
    // lower-case ~tmp1.mdb.
    QTest::newRow("folder with slash") << "/"
                                       << "~*.MDB" << QStringList { "~tmp1.mdb" };
    // Without wildcards the name still matches regardless of case and returns the file's own
    // spelling.
    QTest::newRow("exact name any case") << ""
                                         << "a.mdb" << QStringList { "A.MDB" };
    QTest::newRow("no match") << ""
                              << "*.bak" << QStringList();
    QTest::newRow("missing folder") << "/no such folder"
                                    << "*" << QStringList();
}

void TestFileUtil::findFiles()
{
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);

    // The folder column is appended straight to the temporary path: "" is the folder itself, "/no
    // such folder" a missing child.
    QCOMPARE(m_fileUtil.FindFiles(m_dir.path() + folder, pattern), expected);
}

void TestFileUtil::getFileFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    QTest::newRow("file") << "/home/u/DATA/CLIENT/SMIT1234.mdb"
                          << "/home/u/DATA/CLIENT";
    // The last part is dropped whether or not it names a real file.
    QTest::newRow("picker name") << "/home/u/my data/NO FILENAME NEEDED - CHOOSE FOLDER"
                                 << "/home/u/my data";
    QTest::newRow("folder with slash") << "/home/u/"
                                       << "/home/u";
    // Dropping the only part under the root leaves "/", not an empty string.
    QTest::newRow("root") << "/x.mdb"
                          << "/";
    // With no slash at all the result is empty.
    QTest::newRow("bare name") << "x.mdb"
                               << "";
}

void TestFileUtil::getFileFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);

    QCOMPARE(m_fileUtil.GetFileFolder(path), expected);
}

QTEST_GUILESS_MAIN(TestFileUtil)
#include "test_fileutil.moc"
