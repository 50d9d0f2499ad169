/*
 * Builds the question dialog with a wrapping notice and three buttons. Each button writes its
 * number into giChkFilesChoice and then accepts. done() unloads the form however the dialog
 * closes, so the next Load builds a fresh one.
 */
#include "core/shell/dlgchkfiles.h"

#include "core/dialogkit.h"
#include "core/shell/dlgchkfilesform.h"
#include "core/shell/lq1.h"
#include "platform/ui/forms.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DlgChkFiles::DlgChkFiles(QWidget* parent)
    : QDialog(parent)
{
    using namespace dlgChkFilesForm;
    setObjectName(form.str());

    auto* lblNotice = Forms::Named(new QLabel(this), dlgChkFilesForm::lblNotice);
    lblNotice->setTextFormat(Qt::PlainText);
    lblNotice->setWordWrap(true);
    // The wrapping notice keeps at least about 60 average characters of width, rather than growing
    // tall and narrow.
    lblNotice->setMinimumWidth(lblNotice->fontMetrics().averageCharWidth() * 60);

    const std::pair<Forms::Plain, const char*> choices[] = {
        { btnDelete, "&Delete" },
        { btnCreate, "&Create" },
        { btnIgnore, "&Ignore" },
    };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The buttons' answers follow their order: Delete 100, Create 101, Ignore 102. Each lambda
    // captures its own copy of the number.
    int choice = 100;
    QPushButton* ignore = nullptr;
    for (const auto& [name, caption] : choices) {
        QPushButton* button = dialogButton(name, QString::fromLatin1(caption), this);
        connect(button, &QPushButton::clicked, this, [this, choice] { answer(choice); });
        buttons->addWidget(button);
        // After the loop this holds the last button, which is Ignore.
        ignore = button;
        ++choice;
    }
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblNotice);
    layout->addSpacing(6);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    (new EnterMovesOn(this))->watchAll();
    // The answer that changes nothing is the one an early Enter gives.
    ignore->setFocus();
}

void DlgChkFiles::answer(int choice)
{
    // The answer is written before accept(), so the caller finds it once the modal run returns.
    giChkFilesChoice = static_cast<std::int16_t>(choice);
    accept();
}

void DlgChkFiles::done(int result)
{
    QDialog::done(result);
    // Runs after the dialog has closed by any route, Escape and the window's close button
    // included.
    Forms::Unload(objectName());
}
