/*
 * Checks SettingsComponent's INI reading, writing and temporary-folder lookup. init runs before
 * every row, giving it a fresh folder and pointing m_settings at an INI file there; writeFile lays
 * down exact bytes, one settings call runs, and the row compares the returned value or, through
 * fileBytes, the file's bytes after the call. The rows fix the format: section and key names match
 * regardless of case, unquoted values are trimmed, written values with outer blanks gain quotes, a
 * write changes only the lines it must, and CR LF endings become LF. Refused or failed calls throw
 * LqError, whose number errorNumber returns.
 */
#include "platform/db/lqerror.h"
#include "platform/settings/settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <climits>
#include <memory>

namespace {

// Keeps the NUL bytes a plain literal would cut off.
template <std::size_t N> QByteArray bytes(const char (&text)[N])
{
    // N counts the literal's terminating NUL, so N - 1 is exactly the written bytes:
    // bytes("a\x00b") has N = 4 and yields 3 bytes.
    return QByteArray(text, N - 1);
}

// Returns the number of a thrown LqError, or 0 when the call returns normally, so every expected
// number must be nonzero; other exception types pass through and fail the test.
template <typename Call> int errorNumber(Call&& call)
{
    try {
        call();
    } catch (const LqError& error) {
        return error.number();
    }
    return 0;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void readLong_data();
    void readLong();
    void readString_data();
    void readString();
    void write_data();
    void write();
    void roundTrip_data();
    void roundTrip();
    void writeRefused_data();
    void writeRefused();
    void fileFailures();
    void failedWriteKeepsFile();
    void tempFolder_data();
    void tempFolder();

private:
    // Follows m_dir, so each row gets a path in its own fresh folder.
    QString iniPath() const { return m_dir->filePath(QStringLiteral("quillon.INI")); }
    // A null content leaves the file missing.
    void writeFile(const QByteArray& content) const;
    QByteArray fileBytes() const;

    // Held by pointer so init can replace the folder on every row, deleting the previous one with
    // its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept across rows; init re-points it each time, so no state depends on a row's order.
    SettingsComponent m_settings;
};

void TestSettings::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_settings.SetINIFile(iniPath());
}

void TestSettings::writeFile(const QByteArray& content) const
{
    // A null array, QByteArray(), writes nothing, while QByteArray("") is empty but not null and
    // creates an empty file: the "no file" and "empty file" rows rely on this.
    if (content.isNull())
        return;
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // write returns the count written, so a short write fails here, not later as a wrong setting.
    QCOMPARE(file.write(content), content.size());
}

QByteArray TestSettings::fileBytes() const
{
    QFile file(iniPath());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestSettings::readLong_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("expected");

    const QString lq = QStringLiteral("LQ Options");
    // The default is 7 throughout, so a wrong fall-back shows.
    QTest::newRow("zero with leading blank") << QByteArray("[LQ Options]\nToolBar= 0\n") << lq << 0;
    // Quotes are removed before parsing, and the blank left inside them does not stop the number.
    QTest::newRow("zero as written") << QByteArray("[LQ Options]\nToolBar=\" 0\"\n") << lq << 0;
    QTest::newRow("minus one") << QByteArray("[LQ Options]\nToolBar=-1\n") << lq << -1;
    QTest::newRow("one with leading blank") << QByteArray("[LQ Options]\nToolBar=\" 1\"\n") << lq << 1;
    QTest::newRow("five") << QByteArray("[LQ Options]\nToolBar=5\n") << lq << 5;
    // INT_MIN, -2147483648, is the lowest value accepted, while 2147483648 two rows down, one past
    // INT_MAX, falls back to 7, so the range is 32-bit signed.
    QTest::newRow("lowest 32-bit") << QByteArray("[LQ Options]\nToolBar=-2147483648\n") << lq << INT_MIN;
    QTest::newRow("blanks around equals") << QByteArray("[LQ Options]\nToolBar = -1 \n") << lq << -1;
    QTest::newRow("not a number") << QByteArray("[LQ Options]\nToolBar=abc\n") << lq << 7;
    // The whole value must be a number; a leading number followed by text gives the default.
    QTest::newRow("number then text") << QByteArray("[LQ Options]\nToolBar=5abc\n") << lq << 7;
    QTest::newRow("fraction") << QByteArray("[LQ Options]\nToolBar=1.5\n") << lq << 7;
    QTest::newRow("empty value") << QByteArray("[LQ Options]\nToolBar=\n") << lq << 7;
    QTest::newRow("beyond 32 bits") << QByteArray("[LQ Options]\nToolBar=99999999999\n") << lq << 7;
    QTest::newRow("just beyond 32 bits") << QByteArray("[LQ Options]\nToolBar=2147483648\n") << lq << 7;
    QTest::newRow("names in other case") << QByteArray("[lq OPTIONS]\ntoolbar=0\n") << lq << 0;
    QTest::newRow("missing key") << QByteArray("[LQ Options]\nHelpBar=0\n") << lq << 7;
    QTest::newRow("key in another section") << QByteArray("[Prefs]\nToolBar=0\n") << lq << 7;
    QTest::newRow("no file") << QByteArray() << lq << 7;
    QTest::newRow("empty file") << QByteArray("") << lq << 7;
    // A key before the first header belongs to no section, so it is not found in LQ Options.
    QTest::newRow("key before any section") << QByteArray("ToolBar=0\n[LQ Options]\n") << lq << 7;
    QTest::newRow("commented out") << QByteArray("[LQ Options]\n;ToolBar=0\n") << lq << 7;
    // Lines without a header, without an equals sign or with an empty key are skipped, and the
    // unclosed "[broken" at the end does not disturb the key found before it.
    QTest::newRow("garbage around") << bytes(
        "\x01\x02\xff junk\nstray text\n[LQ Options]\nno equals\n=5\n\x00\x80=9\nToolBar=0\n[broken")
                                    << lq << 0;
    QTest::newRow("CRLF lines") << QByteArray("[LQ Options]\r\nToolBar=0\r\n") << lq << 0;
    // The byte-order mark must be passed over, or the first header would not be recognised.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF[LQ Options]\nToolBar=0\n") << lq << 0;
    // With a key repeated, the first one wins.
    QTest::newRow("first of two") << QByteArray("[LQ Options]\nToolBar=1\nToolBar=2\n") << lq << 1;
    // A section whose header appears again still collects keys from its later occurrence.
    QTest::newRow("section repeated")
        << QByteArray("[LQ Options]\n[Prefs]\n[LQ Options]\nToolBar=0\n") << lq << 0;
}

void TestSettings::readLong()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(int, expected);
    writeFile(content);

    QCOMPARE(m_settings.GetINILong(section, QStringLiteral("ToolBar"), 7), expected);
}

void TestSettings::readString_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");

    QTest::newRow("inner blanks kept")
        << QByteArray("[Prefs]\nExp Path=/home/a  b/x\n") << QStringLiteral("/home/a  b/x");
    QTest::newRow("blanks around trimmed")
        << QByteArray("[Prefs]\nExp Path =  /srv/lq  \n") << QStringLiteral("/srv/lq");
    // Quotes keep blanks that trimming would otherwise remove.
    QTest::newRow("quotes keep blanks")
        << QByteArray("[Prefs]\nExp Path=\"  /  /    \"\n") << QStringLiteral("  /  /    ");
    // A key present with nothing after the equals sign returns empty, not the default DEF.
    QTest::newRow("present but empty") << QByteArray("[Prefs]\nExp Path=\n") << QString();
    // Only the first equals sign splits key from value.
    QTest::newRow("equals in value") << QByteArray("[Prefs]\nExp Path=a=b\n") << QStringLiteral("a=b");
    QTest::newRow("comment after header")
        << QByteArray("[Prefs] ; mine\nExp Path=v\n") << QStringLiteral("v");
    // The value bytes are read as UTF-8.
    QTest::newRow("UTF-8") << QByteArray("[Prefs]\nExp Path=/home/M\xC3\xBCller\n")
                           << QStringLiteral("/home/M\u00FCller");
    QTest::newRow("missing key") << QByteArray("[Prefs]\nOther=1\n") << QStringLiteral("DEF");
    QTest::newRow("no file") << QByteArray() << QStringLiteral("DEF");
}

void TestSettings::readString()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    writeFile(content);

    QCOMPARE(
        m_settings.GetINIString(QStringLiteral("Prefs"), QStringLiteral("Exp Path"), QStringLiteral("DEF")),
        expected);
}

void TestSettings::write_data()
{
    QTest::addColumn<QByteArray>("original");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    const auto row = [](const char* name, const QByteArray& original, const char* section, const char* key,
                        const char* text, const QByteArray& expected) {
        QTest::newRow(name) << original << QString::fromUtf8(section) << QString::fromUtf8(key)
                            << QString::fromUtf8(text) << expected;
    };

    // Only the ToolBar line changes; " 0" has a leading blank, so it is written quoted, while the
    // comment lines starting with ";" and "#" and the blank line stay.
    row("key changed in place",
        "; Quillon\n[LQ Options]\nToolBar=-1\n# mine\nHelpBar=-1\n\n[Prefs]\nBasis YE=\"  /  /    \"\n",
        "LQ Options", "ToolBar", " 0",
        "; Quillon\n[LQ Options]\nToolBar=\" 0\"\n# mine\nHelpBar=-1\n\n[Prefs]\nBasis YE=\"  /  /    \"\n");
    // The file's own spelling of the section and key is kept, but the rewritten line loses its
    // indent and the blanks around the equals sign.
    row("spelling in file kept", "[lq options]\n  toolbar = 0\n", "LQ Options", "ToolBar", "-1",
        "[lq options]\ntoolbar=-1\n");
    // The new key goes right after the section's last key, ahead of the comment and blank line
    // that lead into [Prefs].
    row("key added after last key", "[LQ Options]\nToolBar=-1\n; about prefs\n\n[Prefs]\nX=1\n", "LQ Options",
        "HelpBar", "-1", "[LQ Options]\nToolBar=-1\nHelpBar=-1\n; about prefs\n\n[Prefs]\nX=1\n");
    row("key added to empty section", "[Prefs]\n\n[Other]\nA=1\n", "Prefs", "K", "v",
        "[Prefs]\nK=v\n\n[Other]\nA=1\n");
    // A missing section is appended after one blank line.
    row("section added", "[LQ Options]\nToolBar=-1\n", "Prefs", "Sec order", " 1",
        "[LQ Options]\nToolBar=-1\n\n[Prefs]\nSec order=\" 1\"\n");
    row("file created", QByteArray(), "Prefs", "Exp Path", "/home/u/lq", "[Prefs]\nExp Path=/home/u/lq\n");
    row("empty file", "", "Prefs", "K", "v", "[Prefs]\nK=v\n");
    // Bytes outside the changed line, unreadable ones included, come back unchanged.
    row("garbage kept",
        bytes("stray=before\n\x00\xff\xfe junk\n[LQ Options]\nno equals\n=x\nToolBar=-1\n[broken\ny=1\n"),
        "LQ Options", "ToolBar", " 0",
        bytes(
            "stray=before\n\x00\xff\xfe junk\n[LQ Options]\nno equals\n=x\nToolBar=\" 0\"\n[broken\ny=1\n"));
    // The whole file is written back with LF endings, not only the changed line.
    row("CRLF becomes LF", "[A]\r\nk=1\r\nother=2\r\n", "A", "k", "3", "[A]\nk=3\nother=2\n");
    // Every carriage return before the line feed is the line's end: none is left to lose at the next save.
    row("CR CR LF becomes LF", "[A]\r\r\nk=1\r\r\nother=2\r\r\n", "A", "k", "3", "[A]\nk=3\nother=2\n");
    // The unterminated last line gains a line feed before the new key is added.
    row("last line unterminated", "[A]\nk=1", "A", "j", "2", "[A]\nk=1\nj=2\n");
    // Section "a" finds "[A]", key "K" rewrites "k" in the file's spelling, and the byte-order
    // mark stays first.
    row("byte-order mark kept", "\xEF\xBB\xBF[A]\nk=1\n", "a", "K", "2", "\xEF\xBB\xBF[A]\nk=2\n");
    // The key is updated where it stands, in the repeated [a], rather than added to the first [A].
    row("key in repeated section", "[A]\nx=1\n[B]\n[a]\nk=1\n", "A", "k", "2", "[A]\nx=1\n[B]\n[a]\nk=2\n");
}

void TestSettings::write()
{
    QFETCH(QByteArray, original);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    writeFile(original);

    m_settings.WriteINIString(section, key, text);

    QCOMPARE(fileBytes(), expected);
    // Reading back must return exactly the text written, quotes and blanks included.
    QCOMPARE(m_settings.GetINIString(section, key, QStringLiteral("DEF")), text);
}

void TestSettings::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("number");

    QTest::newRow("zero") << " 0" << 0;
    QTest::newRow("minus one") << "-1" << -1;
    QTest::newRow("two") << " 2" << 2;
    // 7 is the default, expected wherever the text is not a number.
    QTest::newRow("empty date") << "  /  /    " << 7;
    QTest::newRow("path with blanks") << "/home/a b/DATA/CLIENT/" << 7;
    // Quotes at the value's ends must survive, although quotes are also how outer blanks are kept.
    QTest::newRow("quoted") << "\"quoted\"" << 7;
    QTest::newRow("one quote") << "\"" << 7;
    QTest::newRow("empty") << "" << 7;
    QTest::newRow("trailing blanks") << "x  " << 7;
    QTest::newRow("unicode") << "\u00DCn\u00EFc\u00F6d\u00E9" << 7;
    QTest::newRow("INI characters") << "a=b;c#d[e]" << 7;
}

void TestSettings::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(int, number);
    writeFile("[Prefs]\nBefore=  a  b  \n[Other]\nKeep=\"  x\"\n");

    m_settings.WriteINIString(QStringLiteral("Prefs"), QStringLiteral("Value"), text);
    // The second write starts from the file the first produced, so the writer must read back its
    // own output for this key.
    m_settings.WriteINIString(QStringLiteral("Prefs"), QStringLiteral("Value"), text);

    // A separate component reads the file, so nothing m_settings holds can supply the answer.
    SettingsComponent reader;
    reader.SetINIFile(iniPath());
    QCOMPARE(reader.GetINIString(QStringLiteral("Prefs"), QStringLiteral("Value"), QStringLiteral("DEF")),
             text);
    QCOMPARE(reader.GetINILong(QStringLiteral("Prefs"), QStringLiteral("Value"), 7), number);
    // Untouched lines still read as before: "  a  b  " trims to "a  b" and quoted "  x" keeps its
    // blank.
    QCOMPARE(reader.GetINIString(QStringLiteral("Prefs"), QStringLiteral("Before"), QString()),
             QStringLiteral("a  b"));
    QCOMPARE(reader.GetINIString(QStringLiteral("Other"), QStringLiteral("Keep"), QString()),
             QStringLiteral("  x"));
}

void TestSettings::writeRefused_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, const char* section, const char* key, const char* text) {
        QTest::newRow(name) << QString::fromUtf8(section) << QString::fromUtf8(key)
                            << QString::fromUtf8(text);
    };

    row("line feed in text", "Prefs", "Exp Path", "a\n[LQ Options]");
    row("carriage return in text", "Prefs", "Exp Path", "a\rb");
    row("line feed in key", "Prefs", "a\nb", "v");
    row("equals in key", "Prefs", "a=b", "v");
    // The key is trimmed, so a lone blank counts as empty.
    row("empty key", "Prefs", " ", "v");
    // Keys starting with "[" or ";" would later be read as a header or a comment.
    row("key read as header", "Prefs", "[x", "v");
    row("key read as comment", "Prefs", ";x", "v");
    row("bracket in section", "Pr]efs", "K", "v");
    row("empty section", "", "K", "v");
    row("line feed in section", "A\nB", "K", "v");
}

void TestSettings::writeRefused()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    const QByteArray original("[Prefs]\nExp Path=/x\n");
    writeFile(original);

    // Every refused write throws number 5 and leaves the file byte for byte as it was.
    QCOMPARE(errorNumber([&] { m_settings.WriteINIString(section, key, text); }), 5);
    QCOMPARE(fileBytes(), original);
}

void TestSettings::fileFailures()
{
    SettingsComponent missingFolder;
    missingFolder.SetINIFile(m_dir->filePath(QStringLiteral("no such folder/quillon.INI")));
    QCOMPARE(errorNumber([&] { missingFolder.WriteINIString("Prefs", "K", "v"); }), Err::PathFileAccess);

    SettingsComponent folder;
    // Pointing at a folder makes reads fail as well as writes, rather than return the default.
    folder.SetINIFile(m_dir->path());
    QCOMPARE(errorNumber([&] { folder.GetINIString("Prefs", "K", "v"); }), Err::PathFileAccess);
    QCOMPARE(errorNumber([&] { folder.GetINILong("Prefs", "K", 1); }), Err::PathFileAccess);
    QCOMPARE(errorNumber([&] { folder.WriteINIString("Prefs", "K", "v"); }), Err::PathFileAccess);
    // The failed write must not have replaced or removed the folder.
    QVERIFY(QFileInfo(m_dir->path()).isDir());
}

void TestSettings::failedWriteKeepsFile()
{
    const QByteArray original("[Prefs]\nExp Path=/x\n");
    writeFile(original);
    // Only the folder loses write permission; the guard gives it back so QTemporaryDir can delete
    // it.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // If a new file can still be made, the permission bits do not bind this user and the test
    // would prove nothing.
    QFile probe(m_dir->filePath(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly))
        QSKIP("folder permissions are not enforced for this user");

    QCOMPARE(errorNumber([&] { m_settings.WriteINIString("Prefs", "Exp Path", "/y"); }), Err::PathFileAccess);
    QCOMPARE(fileBytes(), original);
}

void TestSettings::tempFolder_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "";
    QTest::newRow("trailing slash") << "/";
}

void TestSettings::tempFolder()
{
    QFETCH(QString, suffix);
    // qgetenv returns a null array when TMPDIR is unset, which the guard uses to choose between
    // unsetting and restoring.
    const QByteArray saved = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] {
        if (saved.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", saved);
    });
    qputenv("TMPDIR", QFile::encodeName(m_dir->path() + suffix));

    // With or without a trailing slash in TMPDIR, the result ends in exactly one slash.
    QCOMPARE(m_settings.GetTempFolder(), m_dir->path() + u'/');
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
