/*
 * Builds the file-locations dialog from two frames of the same shape plus an OK/Cancel row. Each
 * Locate button replaces its box's text with the picked folder. OK hands over to SetFileLoc. A
 * shortcut on a frame is turned into focus on that frame's box, and the first showing fixes the
 * minimum size.
 */
#include "core/shell/dlgfileloc.h"

#include "core/dialogkit.h"
#include "core/shell/dlgfilelocform.h"
#include "core/shell/f_fileloc.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The widgets of one frame. All of them belong to the frame through Qt parenting.
struct FolderFrame
{
    QGroupBox* frame;
    QLabel* explanation;
    QLineEdit* edit;
    QPushButton* locate;
};

// Lays out the explanation above a row in which the box takes the spare width, at least about 48
// average characters, and the Locate button sits to its right.
FolderFrame makeFolderFrame(QWidget* parent, const Forms::Label& frameName, const QString& title,
                            const Forms::Label& labelName, const Forms::TextBox& editName,
                            const Forms::Plain& buttonName, const QString& buttonText)
{
    FolderFrame f {};
    f.frame = Forms::Named(new QGroupBox(title, parent), frameName);
    f.explanation = Forms::Named(new QLabel(f.frame), labelName);
    f.explanation->setTextFormat(Qt::PlainText);
    f.explanation->setWordWrap(true);
    f.edit = Forms::Named(new QLineEdit(f.frame), editName);
    f.edit->setMinimumWidth(f.edit->fontMetrics().averageCharWidth() * 48);
    f.locate = dialogButton(buttonName, buttonText, f.frame);

    auto* row = new QHBoxLayout;
    row->addWidget(f.edit, 1);
    row->addWidget(f.locate);
    auto* column = new QVBoxLayout(f.frame);
    column->addWidget(f.explanation);
    column->addLayout(row);
    return f;
}

} // namespace

DlgFileLoc::DlgFileLoc(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Designate File Locations"));

    using namespace dlgFileLocForm;
    const FolderFrame central
        = makeFolderFrame(this, fraSSF, QStringLiteral("&Central - Security Symbol File Path Or Folder"),
                          lblSSF, txtSSF, btnSSF, QStringLiteral("&Locate"));
    const FolderFrame client
        = makeFolderFrame(this, fraClient, QStringLiteral("&Taxpayer Files Path Or Folder"), lblClient,
                          txtClient, btnClient, QStringLiteral("L&ocate"));

    const OkCancelRow buttons(this, btnOK, btnCancel);
    QPushButton* ok = buttons.ok;
    QPushButton* cancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(central.frame);
    layout->addWidget(client.frame);
    layout->addLayout(buttons.layout);

    // Tab runs through each box and then its Locate button, then OK and Cancel.
    setTabOrder(central.edit, central.locate);
    setTabOrder(central.locate, client.edit);
    setTabOrder(client.edit, client.locate);
    setTabOrder(client.locate, ok);
    setTabOrder(ok, cancel);

    // The map lets eventFilter find the box for the frame whose title shortcut fired.
    for (const FolderFrame* f : { &central, &client }) {
        f->frame->installEventFilter(this);
        m_frameEdits.insert(f->frame, f->edit);
    }
    (new EnterMovesOn(this))->watchAll();

    // Each button captures its own box, so both can share locate().
    connect(central.locate, &QPushButton::clicked, this, [this, edit = central.edit] { locate(edit); });
    connect(client.locate, &QPushButton::clicked, this, [this, edit = client.edit] { locate(edit); });
    connect(ok, &QPushButton::clicked, this, &DlgFileLoc::save);
}

// A frame's access letter goes to its folder box.
bool DlgFileLoc::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the group box from handling its own shortcut.
    if (event->type() == QEvent::Shortcut && m_frameEdits.contains(watched)) {
        QLineEdit* edit = m_frameEdits.value(watched);
        edit->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The explanations wrap to the width the dialog first shows with; narrower, they would need more
// height than the frames have.
void DlgFileLoc::showEvent(QShowEvent* event)
{
    // Runs only on the first showing, so later showings keep whatever size the user gave the
    // dialog.
    if (!m_sized) {
        m_sized = true;
        adjustSize();
        setMinimumSize(size());
    }
    QDialog::showEvent(event);
}

void DlgFileLoc::locate(QLineEdit* edit)
{
    // A cancelled pick gives back the same text, so the box is unchanged.
    edit->setText(GetFileLoc(edit->text()));
}

void DlgFileLoc::save()
{
    // SetFileLoc reads both boxes from the loaded form by name, not from this object.
    SetFileLoc();
    accept(); // the program has ended: only a test comes back here
}
