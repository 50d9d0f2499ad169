/*
 * Shows the interaction calls to the user with Qt widgets: message boxes, a text prompt, folder
 * and file pickers, modal dialogs, a beep and the application override cursor. Each dialog it
 * creates is parented to the active window and runs modally, so a call returns only after the user
 * answers. Helpers in the anonymous namespace turn the vb-style answer and style codes into Qt
 * buttons and icons, rewrite pipe-separated filters as Qt name filters, and turn an empty path
 * from a cancelled file dialog into an empty optional.
 */
#include "platform/ui/widgetinteraction.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace {

// Maps one answer code to its Qt button; a code outside the seven gives NoButton, which matches no
// added button.
QMessageBox::StandardButton standardButton(int answer)
{
    switch (answer) {
    case vbOK:
        return QMessageBox::Ok;
    case vbCancel:
        return QMessageBox::Cancel;
    case vbAbort:
        return QMessageBox::Abort;
    case vbRetry:
        return QMessageBox::Retry;
    case vbIgnore:
        return QMessageBox::Ignore;
    case vbYes:
        return QMessageBox::Yes;
    case vbNo:
        return QMessageBox::No;
    default:
        return QMessageBox::NoButton;
    }
}

QMessageBox::Icon messageIcon(int style)
{
    // Only the bits kept by the mask decide the icon; a masked value equal to none of the four
    // constants shows no icon.
    switch (style & 0x70) {
    case vbCritical:
        return QMessageBox::Critical;
    case vbQuestion:
        return QMessageBox::Question;
    case vbExclamation:
        return QMessageBox::Warning;
    case vbInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The callers give filters as the common dialog took them: "Export Files(*.csv)|*.csv|All Files(*.*)|*.*||".
// Qt wants "Export Files (*.csv);;All Files (*)"; "*.*" meant every file.
QString qtNameFilters(const QString& filter)
{
    // A string without '|' is taken to be in Qt form already and is returned unchanged.
    if (!filter.contains(QLatin1Char('|'))) {
        return filter;
    }
    // Matches a final parenthesised group without nested brackets, with the spaces around it, so a
    // description does not show its patterns twice.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read in pairs, and an odd last part is dropped. On the example above, "Export
    // Files(*.csv)" and "*.csv" give "Export Files (*.csv)", the next pair gives "All Files (*)",
    // and the empty pair ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty() && parts[i + 1].isEmpty()) {
            break;
        }
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        QString description = parts[i];
        description.remove(trailingPatterns);
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
    }
    return filters.join(QStringLiteral(";;"));
}

std::optional<QString> chosen(QString path)
{
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

} // namespace

int WidgetInteraction::msgBox(const QString& prompt, int style, const QString& title)
{
    QMessageBox box(messageIcon(style), title, prompt, QMessageBox::NoButton, QApplication::activeWindow());
    // Names and file names may hold "<" and "&": they show as typed.
    box.setTextFormat(Qt::PlainText);
    // Buttons are added in the order msgBoxButtons gives; the default and escape buttons are then
    // looked up among them.
    for (const int answer : msgBoxButtons(style)) {
        box.addButton(standardButton(answer));
    }
    box.setDefaultButton(standardButton(msgBoxDefaultAnswer(style)));
    box.setEscapeButton(box.button(standardButton(msgBoxEscapeAnswer(style))));
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    // The clicked button is mapped back to its answer through the same table; a close that matches
    // no added button falls back to the escape answer.
    for (const int answer : msgBoxButtons(style)) {
        if (standardButton(answer) == clicked) {
            return answer;
        }
    }
    return msgBoxEscapeAnswer(style);
}

std::optional<QString> WidgetInteraction::inputBox(const QString& prompt, const QString& title,
                                                   const QString& defaultText)
{
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal,
                                         defaultText, &ok);
    // ok is false only on cancel; an accepted empty entry still returns an empty string, which
    // differs from no value.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> WidgetInteraction::pickFolder(const QString& title, const QString& startFolder)
{
    QFileDialog dialog(QApplication::activeWindow(), title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    QString folder = dialog.selectedFiles().constFirst();
    // The folder returned always ends with '/'.
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

std::optional<QString> WidgetInteraction::pickOpenFile(const QString& title, const QString& startFolder,
                                                       const QString& filter)
{
    return chosen(QFileDialog::getOpenFileName(QApplication::activeWindow(), title, startFolder,
                                               qtNameFilters(filter)));
}

std::optional<QString> WidgetInteraction::pickSaveFile(const QString& title, const QString& startPath,
                                                       const QString& filter)
{
    // The callers decide themselves about a file that exists already.
    return chosen(QFileDialog::getSaveFileName(QApplication::activeWindow(), title, startPath,
                                               qtNameFilters(filter), nullptr,
                                               QFileDialog::DontConfirmOverwrite));
}

int WidgetInteraction::showModal(QObject* dialog)
{
    auto* d = qobject_cast<QDialog*>(dialog);
    // A null object, or one that is not a QDialog, is never shown and counts as rejected.
    return d ? d->exec() : QDialog::Rejected;
}

void WidgetInteraction::beep()
{
    QApplication::beep();
}

MousePointer WidgetInteraction::mousePointer() const
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    if (!cursor) {
        return MousePointer::Default;
    }
    // Only the wait cursor reads as the hourglass; any other override shape is reported as Arrow.
    return cursor->shape() == Qt::WaitCursor ? MousePointer::Hourglass : MousePointer::Arrow;
}

void WidgetInteraction::setMousePointer(MousePointer pointer)
{
    // One override at most, so that putting back "default" really clears it.
    if (pointer == MousePointer::Default) {
        // Pops every override on the stack, including any pushed elsewhere, so the default cursor
        // shows afterwards.
        while (QGuiApplication::overrideCursor()) {
            QGuiApplication::restoreOverrideCursor();
        }
        return;
    }
    const QCursor cursor(pointer == MousePointer::Hourglass ? Qt::WaitCursor : Qt::ArrowCursor);
    // Replacing the top override, rather than pushing a second one, keeps the stack at most one
    // deep.
    if (QGuiApplication::overrideCursor()) {
        QGuiApplication::changeOverrideCursor(cursor);
    } else {
        QGuiApplication::setOverrideCursor(cursor);
    }
}
