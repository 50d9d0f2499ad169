#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <vector>

namespace {

QString builtHelpFile()
{
    return QDir(TestProgramFolder::builtProgramFolder()).filePath(QStringLiteral("quillon.HLP"));
}

QString readHelpFile()
{
    QFile file(builtHelpFile());
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

// The anchors of a document as the help viewer sees them: each named anchor with the line it stands
// in, and every link target.
struct Anchors
{
    QHash<QString, QString> named;
    QStringList duplicates;
    QStringList hrefs;
};

Anchors anchorsOf(const QTextDocument& document)
{
    Anchors anchors;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString& name : format.anchorNames()) {
                if (anchors.named.contains(name)) {
                    anchors.duplicates << name;
                }
                anchors.named.insert(name, block.text().trimmed());
            }
            if (!format.anchorHref().isEmpty() && !anchors.hrefs.contains(format.anchorHref())) {
                anchors.hrefs << format.anchorHref();
            }
        }
    }
    return anchors;
}

// The first element that is closed out of order or left open; empty when the markup nests. Qt's
// reader forgives what a browser would, so a stray tag would otherwise turn the rest of a topic
// into a link or a table cell without anyone noticing.
QString nestingFault(const QString& html)
{
    static const QSet<QString> voidElements
        = { QStringLiteral("meta"), QStringLiteral("br"), QStringLiteral("hr"), QStringLiteral("img"),
            QStringLiteral("!doctype") };
    static const QRegularExpression tag(QStringLiteral("<!--.*?-->|<(/?)([!A-Za-z][A-Za-z0-9]*)[^>]*>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    std::vector<QString> open;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2).toLower();
        if (name.isEmpty() || voidElements.contains(name)) {
            continue;
        }
        if (m.captured(1).isEmpty()) {
            open.push_back(name);
        } else if (open.empty() || open.back() != name) {
            return QStringLiteral("</%1> at offset %2").arg(name).arg(m.capturedStart());
        } else {
            open.pop_back();
        }
    }
    return open.empty() ? QString() : QStringLiteral("<%1> never closed").arg(open.back());
}

} // namespace

class TestHelpFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void liesBesideTheProgram();
    void isWellFormedHtml();
    void topics_data();
    void topics();
    void linksResolve();
};

void TestHelpFile::init()
{
    failOnQtWarnings();
}

void TestHelpFile::liesBesideTheProgram()
{
    QVERIFY2(QFile::exists(builtHelpFile()), qPrintable(builtHelpFile()));
    QFile source(QStringLiteral(QUILLON_HELP_SOURCE));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(readHelpFile(), QString::fromUtf8(source.readAll()));
}

void TestHelpFile::isWellFormedHtml()
{
    const QString html = readHelpFile();
    QCOMPARE(nestingFault(html), QString());

    QTextDocument document;
    document.setHtml(html);
    QCOMPARE(document.metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Quillon Help"));
    // The viewer opens the file at its beginning: the contents.
    QCOMPARE(document.begin().text().trimmed(), QStringLiteral("Quillon Help"));
    QVERIFY(document.toPlainText().contains(QLatin1String("Contents")));
}

void TestHelpFile::topics_data()
{
    QTest::addColumn<int>("topic");
    QTest::addColumn<QString>("title");

    // The topics the dialogs name in "helpContextID", by dialog and mode.
    QTest::newRow("dlgOpenClient, Open Taxpayer File") << 108 << "Open Taxpayer File";
    QTest::newRow("dlgOpenClient, Select Taxpayer to Delete") << 233 << "Delete Taxpayer Info";
    QTest::newRow("dlgOpenDelPort, Open Portfolio") << 116 << "Open Portfolio";
    QTest::newRow("dlgOpenDelPort, Delete Portfolio") << 118 << "Delete Portfolio";
    QTest::newRow("dlgCompressRepair, Compress Files") << 235 << "Compress Files";
    QTest::newRow("dlgCompressRepair, Repair Files") << 239 << "Repair Files";
}

void TestHelpFile::topics()
{
    QFETCH(int, topic);
    QFETCH(QString, title);

    QTextDocument document;
    document.setHtml(readHelpFile());
    const Anchors anchors = anchorsOf(document);
    const QString name = QString::number(topic);
    QVERIFY2(anchors.named.contains(name), qPrintable(name));
    // The anchor heads the topic of its dialog, and the contents lead to it.
    QCOMPARE(anchors.named.value(name), title);
    QVERIFY(anchors.hrefs.contains(QLatin1Char('#') + name));
}

void TestHelpFile::linksResolve()
{
    QTextDocument document;
    document.setHtml(readHelpFile());
    const Anchors anchors = anchorsOf(document);
    QCOMPARE(anchors.duplicates, QStringList());
    QVERIFY(anchors.hrefs.size() > 40);

    for (const QString& href : anchors.hrefs) {
        QVERIFY2(href.startsWith(QLatin1Char('#')), qPrintable(href));
        QVERIFY2(anchors.named.contains(href.mid(1)), qPrintable(href));
    }
    // Every section can be reached from the contents.
    for (auto it = anchors.named.cbegin(); it != anchors.named.cend(); ++it) {
        if (it.key() != QLatin1String("contents")) {
            QVERIFY2(anchors.hrefs.contains(QLatin1Char('#') + it.key()), qPrintable(it.key()));
        }
    }
}

QTEST_MAIN(TestHelpFile)
#include "test_helpfile.moc"
