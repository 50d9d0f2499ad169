/*
 * Checks the free functions SaveSetting and GetSetting against the per-user QSettings store.
 * QSettings::setPath redirects that store into a temporary folder, and init clears it before each
 * test so values never carry over. The tests read the store through a plain QSettings made from
 * the two parts of the app name split at the backslash, with the section as the key's group. The
 * last test points the store at a regular file to make saving fail.
 */
#include "platform/db/lqerror.h"
#include "platform/settings/usersettings.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kApp = QStringLiteral("Orvalle Tax\\LQ");
const QString kSection = QStringLiteral("File Options");
} // namespace

class TestUserSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTrip();
    void missing();
    void saveFailure();

private:
    void storeIn(const QString& folder);

    QTemporaryDir m_dir;
};

// The store lives in a temporary folder, never in the user's own settings.
void TestUserSettings::storeIn(const QString& folder)
{
    // Both formats are redirected, so the store lands in the folder whichever format these
    // functions use.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder);
}

void TestUserSettings::initTestCase()
{
    QVERIFY(m_dir.isValid());
    storeIn(m_dir.path());
    // Stops the run before any test could write outside the temporary folder.
    QVERIFY(
        QSettings(QStringLiteral("Orvalle Tax"), QStringLiteral("LQ")).fileName().startsWith(m_dir.path()));
}

void TestUserSettings::init()
{
    storeIn(m_dir.path());
    QSettings store(QStringLiteral("Orvalle Tax"), QStringLiteral("LQ"));
    // Clearing the store removes values earlier tests saved, so each test starts empty.
    store.clear();
}

void TestUserSettings::roundTrip()
{
    SaveSetting(kApp, kSection, QStringLiteral("SSF Path"), QStringLiteral("/home/u/my data/CENTRAL/"));
    SaveSetting(kApp, kSection, QStringLiteral("Taxpayer Path"), QStringLiteral("/srv/lq/CLIENT"));
    // Saving again replaces the value, and its trailing slash is kept as given.
    SaveSetting(kApp, kSection, QStringLiteral("Taxpayer Path"), QStringLiteral("/srv/lq/CLIENT/"));

    QCOMPARE(GetSetting(kApp, kSection, QStringLiteral("SSF Path")),
             QStringLiteral("/home/u/my data/CENTRAL/"));
    QCOMPARE(GetSetting(kApp, kSection, QStringLiteral("Taxpayer Path")), QStringLiteral("/srv/lq/CLIENT/"));

    // Where other tools and the next run find it.
    QSettings store(QStringLiteral("Orvalle Tax"), QStringLiteral("LQ"));
    QCOMPARE(store.value(QStringLiteral("File Options/SSF Path")).toString(),
             QStringLiteral("/home/u/my data/CENTRAL/"));
}

void TestUserSettings::missing()
{
    SaveSetting(kApp, kSection, QStringLiteral("SSF Path"), QStringLiteral("/x/"));

    // A missing key, section or app each give an empty string, not an error.
    QCOMPARE(GetSetting(kApp, kSection, QStringLiteral("Taxpayer Path")), QString());
    QCOMPARE(GetSetting(kApp, QStringLiteral("Other"), QStringLiteral("SSF Path")), QString());
    QCOMPARE(GetSetting(QStringLiteral("Orvalle Tax\\Other"), kSection, QStringLiteral("SSF Path")),
             QString());
}

void TestUserSettings::saveFailure()
{
    // A plain file where the store's folder should be.
    const QString blocked = m_dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The store's folder cannot be created where a file already stands, so saving must throw.
    storeIn(blocked);

    // Starting at 0 makes a save that does not throw fail the comparison.
    int number = 0;
    try {
        SaveSetting(kApp, kSection, QStringLiteral("SSF Path"), QStringLiteral("/x/"));
    } catch (const LqError& error) {
        number = error.number();
    }
    QCOMPARE(number, Err::PathFileAccess);
}

QTEST_GUILESS_MAIN(TestUserSettings)
#include "test_usersettings.moc"
