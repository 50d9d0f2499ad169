/*
 * Drives the widget-backed seam against real Qt dialogs. Each blocking call runs inside whenShown,
 * which polls every 5 ms for the active modal widget of the wanted type. It lets a callback
 * inspect or press that widget, then rejects it if it is still open, so the call always returns.
 * answerBox builds on this for message boxes: it maps QMessageBox standard buttons back to answer
 * codes and can record the buttons, icon, title and label in a SeenBox. The scripted seam is also
 * checked against a real dialog found by object name.
 */
#include "platform/db/lqerror.h"
#include "platform/ui/widgetinteraction.h"
#include "support/scriptedinteraction.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace {

// Buttons with no answer code map to 0, so a stray button shows up as 0 in the sorted list and
// fails the comparison.
int answerOf(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok:
        return vbOK;
    case QMessageBox::Cancel:
        return vbCancel;
    case QMessageBox::Abort:
        return vbAbort;
    case QMessageBox::Retry:
        return vbRetry;
    case QMessageBox::Ignore:
        return vbIgnore;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    default:
        return 0;
    }
}

// Runs `act` on the first modal dialog of type T that shows up while `ask` waits for an answer.
// The dialog is closed afterwards in any case, so a failing act cannot hang the test.
template <class T, class Ask> auto whenShown(std::function<void(T*)> act, Ask ask)
{
    // ask() runs a nested modal event loop that fires this timer, so the poll and the lambda's
    // captures on this stack frame stay valid for the whole call.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // qobject_cast skips modal widgets of another type, and polling goes on until one of type
        // T shows.
        if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Polling stops before act so that act runs once, even if its clicks spin the event
            // loop.
            poll.stop();
            act(dialog);
            // An act that accepted or clicked the dialog has already hidden it. A reject is only
            // sent when act left the dialog open.
            if (dialog->isVisible()) {
                dialog->reject();
            }
        }
    });
    poll.start();
    return ask();
}

struct SeenBox
{
    // The answer codes of all buttons, sorted so the order of the layout does not matter. The data
    // rows list them in ascending value.
    QList<int> buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString title;
    QString text;
    Qt::TextFormat labelFormat = Qt::AutoText;
};

int answerBox(int style, const QString& text, const QString& title,
              const std::function<void(QMessageBox*)>& act, SeenBox* seen = nullptr)
{
    // The seam is called directly here and is not installed as ui().
    WidgetInteraction widgets;
    return whenShown<QMessageBox>(
        [&](QMessageBox* box) {
            if (seen) {
                for (QAbstractButton* b : box->buttons()) {
                    seen->buttons << answerOf(box->standardButton(b));
                }
                std::sort(seen->buttons.begin(), seen->buttons.end());
                seen->icon = box->icon();
                seen->title = box->windowTitle();
                // If no label with this object name is found, the text is empty and the format
                // AutoText, so the plain-text checks fail instead of crashing.
                const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                seen->text = label ? label->text() : QString();
                seen->labelFormat = label ? label->textFormat() : Qt::AutoText;
            }
            act(box);
        },
        [&] { return widgets.msgBox(text, style, title); });
}

} // namespace

class TestWidgetInteraction : public QObject
{
    Q_OBJECT

private slots:
    void messageBoxFollowsStyle_data();
    void messageBoxFollowsStyle();
    void messageBoxShowsPlainText();
    void inputBox_data();
    void inputBox();
    void folderPickerEndsInSlash();
    void showModalRunsDialog();
    void mousePointerIsOverrideCursor();
    void hourglassComesOffAfterException();
    void scriptDrivesModalDialog();
};

void TestWidgetInteraction::messageBoxFollowsStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QList<int>>("buttons"); // sorted answers
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("enterAnswer");
    // Enter presses the default button and Escape the escape button. Without a Cancel button,
    // Escape gives the last fitting one, such as No for Yes/No or Abort for Abort/Retry/Ignore.
    QTest::addColumn<int>("escapeAnswer");

    QTest::newRow("OK, critical") << vbOKOnly + vbCritical << QList<int> { vbOK }
                                  << int(QMessageBox::Critical) << vbOK << vbOK;
    QTest::newRow("OK/Cancel, information") << vbOKCancel + vbInformation << QList<int> { vbOK, vbCancel }
                                            << int(QMessageBox::Information) << vbOK << vbCancel;
    QTest::newRow("Abort/Retry/Ignore, default 2")
        << vbAbortRetryIgnore + vbDefaultButton2 << QList<int> { vbAbort, vbRetry, vbIgnore }
        << int(QMessageBox::NoIcon) << vbRetry << vbAbort;
    QTest::newRow("Yes/No/Cancel, exclamation, default 3")
        << vbYesNoCancel + vbExclamation + vbDefaultButton3 << QList<int> { vbCancel, vbYes, vbNo }
        << int(QMessageBox::Warning) << vbCancel << vbCancel;
    QTest::newRow("Yes/No, question, default 2")
        << vbYesNo + vbQuestion + vbDefaultButton2 << QList<int> { vbYes, vbNo } << int(QMessageBox::Question)
        << vbNo << vbNo;
    // Default 3 is past the two buttons, so Enter gives the first one, vbYes.
    QTest::newRow("Yes/No, default 3 beyond the buttons")
        << vbYesNo + vbDefaultButton3 << QList<int> { vbYes, vbNo } << int(QMessageBox::NoIcon) << vbYes
        << vbNo;
    QTest::newRow("Retry/Cancel") << vbRetryCancel + vbExclamation << QList<int> { vbCancel, vbRetry }
                                  << int(QMessageBox::Warning) << vbRetry << vbCancel;
}

void TestWidgetInteraction::messageBoxFollowsStyle()
{
    QFETCH(int, style);
    QFETCH(QList<int>, buttons);
    QFETCH(int, icon);
    QFETCH(int, enterAnswer);
    QFETCH(int, escapeAnswer);

    SeenBox seen;
    const QString text = QStringLiteral("Go on?");
    QCOMPARE(answerBox(
                 style, text, QStringLiteral("Title"),
                 [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, &seen),
             enterAnswer);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(int(seen.icon), icon);

    // With OK as the only button, Escape also answers vbOK.
    QCOMPARE(answerBox(style, text, QStringLiteral("Title"),
                       [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }),
             escapeAnswer);

    // Each button is clicked in a fresh box and must return its own answer code.
    for (const int answer : buttons) {
        const auto click = [answer](QMessageBox* box) {
            for (QAbstractButton* b : box->buttons()) {
                if (answerOf(box->standardButton(b)) == answer) {
                    QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        };
        QCOMPARE(answerBox(style, text, QStringLiteral("Title"), click), answer);
    }
}

void TestWidgetInteraction::messageBoxShowsPlainText()
{
    SeenBox seen;
    // Markup, an ampersand and a newline must show exactly as given: the label is PlainText, and
    // both text and title keep their tags.
    const QString text = QStringLiteral("Delete <b>Smith & Jones</b>?\nReally?");
    answerBox(
        vbOKOnly, text, QStringLiteral("Taxpayer <i>Smith</i>"),
        [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, &seen);
    QCOMPARE(seen.labelFormat, Qt::PlainText);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.title, QStringLiteral("Taxpayer <i>Smith</i>"));
}

void TestWidgetInteraction::inputBox_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<std::optional<QString>>("result");

    QTest::newRow("OK") << true << QStringLiteral("Smith & Co")
                        << std::optional<QString>(QStringLiteral("Smith & Co"));
    // OK with nothing typed gives a present empty string, unlike Cancel, which gives no value.
    QTest::newRow("OK with nothing typed") << true << QString() << std::optional<QString>(QString());
    QTest::newRow("Cancel") << false << QStringLiteral("Smith") << std::optional<QString>();
}

void TestWidgetInteraction::inputBox()
{
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, result);

    WidgetInteraction widgets;
    QString shownDefault;
    QString shownPrompt;
    const auto answer = whenShown<QInputDialog>(
        [&](QInputDialog* dialog) {
            // These are read before typing, so they show what inputBox passed: the third argument
            // as the default and the first as the prompt.
            shownDefault = dialog->textValue();
            shownPrompt = dialog->labelText();
            dialog->setTextValue(typed);
            accept ? dialog->accept() : dialog->reject();
        },
        [&] {
            return widgets.inputBox(QStringLiteral("Portfolio name:"), QStringLiteral("New"),
                                    QStringLiteral("Main"));
        });
    QCOMPARE(answer, result);
    QCOMPARE(shownDefault, QStringLiteral("Main"));
    QCOMPARE(shownPrompt, QStringLiteral("Portfolio name:"));
}

void TestWidgetInteraction::folderPickerEndsInSlash()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    WidgetInteraction widgets;
    QString title;
    const auto picked = whenShown<QFileDialog>(
        [&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            // Accepting without choosing returns the start folder, which the seam gives back with
            // a trailing '/'.
            static_cast<QDialog*>(dialog)->accept(); // QFileDialog's own is protected
        },
        [&] { return widgets.pickFolder(QStringLiteral("Designate Folder For Data"), dir.path()); });
    QCOMPARE(title, QStringLiteral("Designate Folder For Data"));
    QCOMPARE(picked, dir.path() + QLatin1Char('/'));

    const auto cancelled = whenShown<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); },
                                                  [&] { return widgets.pickFolder(QString(), dir.path()); });
    QCOMPARE(cancelled, std::nullopt);
}

void TestWidgetInteraction::showModalRunsDialog()
{
    QDialog dialog;
    WidgetInteraction widgets;
    const int result
        = whenShown<QDialog>([](QDialog* d) { d->accept(); }, [&] { return widgets.showModal(&dialog); });
    // showModal passes on the dialog's exec result.
    QCOMPARE(result, int(QDialog::Accepted));
}

// After both Hourglass and Arrow have been set, Default leaves no override cursor at all. So Arrow
// replaces the waiting cursor instead of stacking on top of it.
void TestWidgetInteraction::mousePointerIsOverrideCursor()
{
    WidgetInteraction widgets;
    widgets.setMousePointer(MousePointer::Hourglass);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(widgets.mousePointer(), MousePointer::Hourglass);

    widgets.setMousePointer(MousePointer::Arrow);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::ArrowCursor);
    QCOMPARE(widgets.mousePointer(), MousePointer::Arrow);

    widgets.setMousePointer(MousePointer::Default);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(widgets.mousePointer(), MousePointer::Default);
}

void TestWidgetInteraction::hourglassComesOffAfterException()
{
    WidgetInteraction widgets;
    ScopedInteraction installed(widgets);
    try {
        HourglassGuard guard;
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        throwError(Err::NoCurrentRecord);
    } catch (const LqError&) {
    }
    // The guard's destructor removes the override while the LqError unwinds.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestWidgetInteraction::scriptDrivesModalDialog()
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("dlgTest"));
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);

    ScriptedInteraction script;
    ScopedInteraction installed(script);
    bool shown = false;
    // The script finds the dialog by objectName and calls back while the dialog is shown. The
    // callback clicks the real OK button and returns the dialog's result.
    script.expectModal(QStringLiteral("dlgTest"), [&](QObject* d) {
        auto* dlg = qobject_cast<QDialog*>(d);
        shown = dlg->isVisible();
        QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("btnOK")), Qt::LeftButton);
        return dlg->result();
    });
    QCOMPARE(ui().showModal(&dialog), int(QDialog::Accepted));
    QVERIFY(shown);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(script.mismatches(), QString());

    // A different object name is a mismatch. The call returns 0 instead of the callback's 1, which
    // shows that the callback did not answer.
    script.expectModal(QStringLiteral("dlgOther"), [](QObject*) { return 1; });
    QCOMPARE(ui().showModal(&dialog), 0);
    QVERIFY(script.mismatches().contains(QStringLiteral("expected dialog \"dlgOther\"")));
}

QTEST_MAIN(TestWidgetInteraction)
#include "test_widgetinteraction.moc"
