/*
 * Checks the Forms layer, which reaches the controls of a registered form through constexpr
 * handles naming the form and a control. Register supplies a factory; the first access loads the
 * form, later ones reuse it, and each call finds the control by name and reads or writes a
 * property. Mistakes throw LqError carrying a number and a message that names the form, control or
 * property. cleanup unloads every form after each test, so each test registers and loads its own.
 */
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "support/standinform.h"
#include "support/testsupport.h"

#include <QTest>
#include <QTimer>

#include <functional>

namespace dlgSampleForm {
inline constexpr Forms::Form form { "dlgSample" };
inline constexpr Forms::TextBox txtName { form, "txtName" };
inline constexpr Forms::Label pnlTotal { form, "pnlTotal" };
// Indexed as a control array: pnlRow[0] and pnlRow[1] exist, pnlRow[2] does not.
inline constexpr Forms::Label pnlRow { form, "pnlRow" };
inline constexpr Forms::CheckBox chkAll { form, "chkAll" };
inline constexpr Forms::OptionList optWhich { form, "optWhich" };
inline constexpr Forms::Plain btnGo { form, "btnGo" };
inline constexpr Forms::Object<QTimer> tmrTick { form, "tmrTick" };
inline constexpr Forms::ControlName controls[]
    = { txtName, pnlTotal, pnlRow[0], pnlRow[1], chkAll, optWhich, btnGo };
} // namespace dlgSampleForm

using namespace dlgSampleForm;
using Call = std::function<void()>;
// Lets a std::function be a column of test data.
Q_DECLARE_METATYPE(Call)

namespace {

// The sample form as a test's stand-in, with a timer among its parts; without, when asked, one
// control or one property.
std::unique_ptr<QObject> sampleForm(const QString& withoutControl = QString(),
                                    const QByteArray& withoutProperty = QByteArray())
{
    std::unique_ptr<QObject> f = makeStandInForm(controls);
    auto* timer = new QTimer(f.get());
    // Gives the timer the name the tmrTick handle looks up.
    Forms::Name(timer, tmrTick);
    if (!withoutControl.isEmpty()) {
        // Deleting a child removes it from the form; an unknown name finds null, and deleting null
        // does nothing.
        delete f->findChild<QObject*>(withoutControl);
    }
    if (!withoutProperty.isEmpty()) {
        for (QObject* c : f->children()) {
            // Setting an invalid QVariant removes a dynamic property of that name from each child.
            c->setProperty(withoutProperty.constData(), QVariant());
        }
    }
    return f;
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private slots:
    void init() { failOnQtWarnings(); }
    void cleanup() { Forms::UnloadAll(); }
    void typedAccessReadsAndWrites();
    void mistakesRaise_data();
    void mistakesRaise();
    void contractProblemsNameWhatIsMissing();
};

void TestForms::typedAccessReadsAndWrites()
{
    // The factory runs only when a call first needs the form.
    Forms::Register(form, [] { return sampleForm(); });
    Forms::SetCaption(form, QStringLiteral("Sample"));
    Forms::SetText(txtName, QStringLiteral("Smith"));
    Forms::SetMaxLength(txtName, 10);
    Forms::SetReadOnly(txtName, true);
    Forms::SetCaption(pnlTotal, QStringLiteral("12.5"));
    Forms::SetCaption(pnlRow[1], QStringLiteral("second"));
    Forms::SetChecked(chkAll, true);
    Forms::SetValue(optWhich, 2);
    Forms::SetEnabled(btnGo, false);
    Forms::Get(tmrTick).setInterval(250);

    QCOMPARE(Forms::Caption(form), QStringLiteral("Sample"));
    QCOMPARE(Forms::Text(txtName), QStringLiteral("Smith"));
    QCOMPARE(Forms::MaxLength(txtName), 10);
    QCOMPARE(Forms::Property(txtName, "readOnly"), QVariant(true));
    QCOMPARE(Forms::Caption(pnlTotal), QStringLiteral("12.5"));
    // pnlRow[0] was never set, so it is still empty while pnlRow[1] holds its caption.
    QCOMPARE(Forms::Caption(pnlRow[0]), QString());
    QCOMPARE(Forms::Caption(pnlRow[1]), QStringLiteral("second"));
    QVERIFY(Forms::IsChecked(chkAll));
    QCOMPARE(Forms::Value(optWhich), 2);
    QVERIFY(!Forms::IsEnabled(btnGo));
    QCOMPARE(Forms::Get(tmrTick).interval(), 250);
    // The same form, loaded once: what was written stays.
    QCOMPARE(Forms::Load(form), Forms::Load(form.str()));
    // Each element of a control array carries its index as the Index property.
    QCOMPARE(Forms::Find(pnlRow[1])->property("Index"), QVariant(1));
}

void TestForms::mistakesRaise_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");

    const auto row = [](const char* name, Call call, int number, const char* text) {
        QTest::newRow(name) << call << number << QString::fromUtf8(text);
    };
    row(
        "a control the form lacks", [] { Forms::SetText(Forms::TextBox(form, "txtNmae"), QString()); },
        Err::ItemNotFound, "The form 'dlgSample' has no control 'txtNmae'.");
    row(
        "an element the array lacks", [] { Forms::SetCaption(pnlRow[2], QString()); }, Err::ItemNotFound,
        "The form 'dlgSample' has no control 'pnlRow(2)'.");
    row(
        "a property the control lacks", [] { Forms::SetProperty(txtName, "maxLenght", 5); },
        Err::ItemNotFound, "'txtName' has no property 'maxLenght'.");
    row(
        "reading a property the control lacks", [] { Forms::Property(pnlTotal, "Rows"); }, Err::ItemNotFound,
        "'pnlTotal' has no property 'Rows'.");
    row(
        "a value of the wrong type", [] { Forms::SetProperty(tmrTick, "interval", QStringLiteral("soon")); },
        Err::TypeMismatch, "'tmrTick' does not take soon as its 'interval'.");
    // txtName exists but is not a QTimer, so the handle's declared class does not fit.
    row(
        "an object of another class", [] { Forms::Get(Forms::Object<QTimer>(form, "txtName")); },
        Err::ObjectInvalid, "'txtName' of the form 'dlgSample' is not what the program expects there.");
    row(
        "a form nobody registered", [] { Forms::Load(Forms::Form { "dlgNone" }); }, Err::ObjectInvalid,
        "The form 'dlgNone' is not available.");
}

void TestForms::mistakesRaise()
{
    QFETCH(Call, call);
    QFETCH(int, number);
    QFETCH(QString, text);
    Forms::Register(form, [] { return sampleForm(); });
    QString raised;
    // The number comes back as the result, and the message goes into raised.
    QCOMPARE(errorOf(call, &raised), number);
    QCOMPARE(raised, text);
    // Nothing was made up on the way: a misspelt property stays missing.
    QVERIFY(!Forms::HasProperty(Forms::Find(txtName), "maxLenght"));
}

void TestForms::contractProblemsNameWhatIsMissing()
{
    Forms::Register(form, [] { return sampleForm(); });
    // The complete form reports no problems.
    QCOMPARE(Forms::ContractProblems(controls), QStringList());
    // Unloading makes the next access build the form from the new factory.
    Forms::UnloadAll();

    Forms::Register(form, [] { return sampleForm(QStringLiteral("chkAll"), "maxLength"); });
    // One line per problem, in the order of the controls list: a missing property reads "no
    // property", a missing control gives the full not-found message.
    QCOMPARE(Forms::ContractProblems(controls),
             QStringList({ "dlgSample.txtName: no property 'maxLength'",
                           "dlgSample.chkAll: The form 'dlgSample' has no control 'chkAll'." }));
}

QTEST_GUILESS_MAIN(TestForms)
#include "test_forms.moc"
