#include "core/shell/dlgfileloc.h"

#include "core/shell/dlgfilelocform.h"
#include "core/shell/f_fileloc.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

struct FolderFrame
{
    QGroupBox* frame;
    QLabel* explanation;
    QLineEdit* edit;
    QPushButton* locate;
};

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
    f.locate = Forms::Named(new QPushButton(buttonText, f.frame), buttonName);
    // A focused Locate takes Enter itself; OK is the default only elsewhere.
    f.locate->setAutoDefault(true);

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

    auto* ok = Forms::Named(new QPushButton(QStringLiteral("OK"), this), btnOK);
    ok->setDefault(true);
    auto* cancel = Forms::Named(new QPushButton(QStringLiteral("Cancel"), this), btnCancel);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(ok, QDialogButtonBox::AcceptRole);
    buttons->addButton(cancel, QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(central.frame);
    layout->addWidget(client.frame);
    layout->addWidget(buttons);

    setTabOrder(central.edit, central.locate);
    setTabOrder(central.locate, client.edit);
    setTabOrder(client.edit, client.locate);
    setTabOrder(client.locate, ok);
    setTabOrder(ok, cancel);

    for (const FolderFrame* f : { &central, &client }) {
        f->edit->installEventFilter(this);
        f->frame->installEventFilter(this);
        m_frameEdits.insert(f->frame, f->edit);
    }

    connect(central.locate, &QPushButton::clicked, this, [this, edit = central.edit] { locate(edit); });
    connect(client.locate, &QPushButton::clicked, this, [this, edit = client.edit] { locate(edit); });
    connect(ok, &QPushButton::clicked, this, &DlgFileLoc::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Enter in a folder box moves on to the next control instead of pressing OK; a frame's mnemonic
// goes to its folder box.
bool DlgFileLoc::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut && m_frameEdits.contains(watched)) {
        QLineEdit* edit = m_frameEdits.value(watched);
        edit->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (event->type() == QEvent::KeyPress && !m_frameEdits.contains(watched)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The explanations wrap to the width the dialog first shows with; narrower, they would need more
// height than the frames have.
void DlgFileLoc::showEvent(QShowEvent* event)
{
    if (!m_sized) {
        m_sized = true;
        adjustSize();
        setMinimumSize(size());
    }
    QDialog::showEvent(event);
}

void DlgFileLoc::locate(QLineEdit* edit)
{
    edit->setText(GetFileLoc(edit->text()));
}

void DlgFileLoc::save()
{
    SetFileLoc();
    accept(); // the program has ended: only a test comes back here
}
