/*
 * Builds the Compress/Repair option dialog and the DataCombo it uses for the taxpayer file list.
 * The user ticks the security symbols file and picks no, all or a single taxpayer file from an
 * OptionList. The single file comes from the DataCombo beneath, and choosing a row there selects
 * the third option. The Compress and Repair buttons call Button_Compress and Button_Repair. One
 * dialog serves both modes: the window title, compared with the captions, picks each control's
 * hint and the help topic.
 */
#include "core/maintenance/dlgcompressrepair.h"

#include "core/dialoghints.h"
#include "core/dialogkit.h"
#include "core/maintenance/comp_rep.h"
#include "core/maintenance/dlgcompressrepairform.h"
#include "core/maintenance/maintenancewidgets.h"
#include "core/optionlist.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The window title is compared with these captions to tell the mode.
const QString CompressCaption = QStringLiteral("Compress Files");
const QString RepairCaption = QStringLiteral("Repair Files");

} // namespace

DataCombo::DataCombo(QWidget* parent)
    : QComboBox(parent)
{
    // Filtering the popup's view lets Space pick the highlighted row.
    view()->installEventFilter(this);
}

QVariantList DataCombo::rows() const
{
    QVariantList result;
    for (int i = 0; i < count(); ++i) {
        // Returns each item's whole row in list order; the shown text is not returned.
        result << itemData(i);
    }
    return result;
}

void DataCombo::setRows(const QVariantList& rows)
{
    clear();
    for (const QVariant& row : rows) {
        // The first field becomes the shown text and the whole row the item's data; an empty row
        // shows as an empty item.
        addItem(row.toStringList().value(0), row);
    }
    // No row is chosen after loading, so selectedRow stays empty until the user picks one.
    setCurrentIndex(-1);
}

QStringList DataCombo::selectedRow() const
{
    // Gives the chosen item's whole row, or an empty list when none is chosen.
    return currentIndex() < 0 ? QStringList() : currentData().toStringList();
}

bool DataCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // The highlighted row is read before the popup closes. Emitting activated reaches the
        // dialog's connection that selects the third option, the same as a mouse pick.
        const int row = view()->currentIndex().row();
        hidePopup();
        if (row >= 0) {
            setCurrentIndex(row);
            emit activated(row);
        }
        // Space is consumed even with no row highlighted, so the popup never receives it.
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}

DlgCompressRepair::DlgCompressRepair(QWidget* parent)
    : QDialog(parent)
    , m_hints(new DialogHints(this))
{
    namespace F = dlgCompressRepairForm;
    setObjectName(F::form.str());

    auto* pnlMain = Forms::Named(new CaptionPanel(this), F::pnlMain);

    auto* chkSecFile
        = Forms::Named(new QCheckBox(QStringLiteral("Security Symbols File"), pnlMain), F::chkSecFile);

    auto* picOptbox = Forms::Named(new QFrame(pnlMain), F::picOptbox);
    picOptbox->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The letters go by the key pressed, and a value no choice has changes nothing.
    auto* options
        = new OptionList({ QStringLiteral("&No Taxpayer Files"), QStringLiteral("&All Taxpayer Files"),
                           QStringLiteral("&Single Taxpayer File") },
                         picOptbox,
                         { .letters = QString(),
                           .by = OptionList::Letter::KeyCode,
                           .outOfRange = OptionList::OutOfRange::KeepChoice });
    Forms::Name(options, F::CSoptClientFiles);
    // The dialog starts on No Taxpayer Files.
    options->setValue(0);
    auto* list = Forms::Named(new DataCombo(picOptbox), F::SScboClientFile);
    list->setMinimumContentsLength(30);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents); // a long name widens the dialog
    auto* listRow = new QHBoxLayout;
    // The list belongs to the third choice and stands under it.
    listRow->addSpacing(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 8);
    listRow->addWidget(list, 1);
    auto* box = new QVBoxLayout(picOptbox);
    box->addWidget(options);
    box->addLayout(listRow);

    QPushButton* btnCompress = dialogButton(F::btnCompress, QStringLiteral("Compress"), pnlMain);
    QPushButton* btnRepair = dialogButton(F::btnRepair, QStringLiteral("Repair"), pnlMain);
    QPushButton* btnCancel = dialogButton(F::btnCancel, QStringLiteral("Cancel"), pnlMain);

    // Compress and Repair share one place; only the button of the mode is shown.
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnCompress);
    buttons->addWidget(btnRepair);
    buttons->addWidget(btnCancel);
    buttons->addStretch(1);

    auto* choices = new QVBoxLayout;
    choices->addWidget(chkSecFile);
    choices->addWidget(picOptbox);
    auto* body = new QHBoxLayout;
    body->addLayout(choices, 1);
    body->addSpacing(12);
    body->addLayout(buttons);
    // This cast requires pnlMain's layout to be a QVBoxLayout; the body goes below whatever that
    // layout already holds.
    static_cast<QVBoxLayout*>(pnlMain->layout())->addLayout(body);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlMain);
    // The dialog is fixed to its layout's size hint: it cannot be resized, and it grows with a
    // long list entry.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab runs from the check box through the three choices and the list, then down the buttons.
    setTabOrder(chkSecFile, options->buttons().value(0));
    setTabOrder(options->buttons().value(0), options->buttons().value(1));
    setTabOrder(options->buttons().value(1), options->buttons().value(2));
    setTabOrder(options->buttons().value(2), list);
    setTabOrder(list, btnCompress);
    setTabOrder(btnCompress, btnRepair);
    setTabOrder(btnRepair, btnCancel);

    // Any activation of a list row makes Single Taxpayer File the choice.
    connect(list, qOverload<int>(&QComboBox::activated), options, [options] { options->setValue(2); });
    connect(btnCompress, &QPushButton::clicked, this, [] { Button_Compress(); });
    connect(btnRepair, &QPushButton::clicked, this, [] { Button_Repair(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    (new EnterMovesOn(this))->watchAll();

    // The hints of the two modes.
    const auto byMode = [this](const QString& compress, const QString& repair) {
        // Each hint maps the two captions to their texts; for example, the Repair button has an
        // empty text for the Compress caption.
        return DialogHints::byCaption(this, { { CompressCaption, compress }, { RepairCaption, repair } });
    };
    m_hints->set(btnCompress,
                 byMode(QStringLiteral("Click here to Compress the files you have selected."), QString()));
    m_hints->set(btnRepair,
                 byMode(QString(), QStringLiteral("Click here to Repair the files you have selected.")));
    m_hints->set(btnCancel,
                 byMode(QStringLiteral("Click here to cancel Compressing any files"),
                        QStringLiteral("Click here to cancel Repairing any files")));
    m_hints->set(chkSecFile,
                 byMode(QStringLiteral("Click here if you want to Compress the Security Symbols File"),
                        QStringLiteral("Click here if you want to Repair the Security Symbols File")));
    const DialogHints::Text optionsHint
        = byMode(QStringLiteral("Select which Taxpayer files you want Compressed by clicking on the "
                                "appropriate button"),
                 QStringLiteral("Select which Taxpayer files you want Repaired by clicking on the "
                                "appropriate button"));
    m_hints->set(picOptbox, optionsHint);
    m_hints->set(options, optionsHint);
    // The frame, the option list and each of its buttons share one hint.
    for (QRadioButton* b : options->buttons()) {
        m_hints->set(b, optionsHint);
    }
    m_hints->set(
        pnlMain, [] { return std::optional<QString>(QString()); }, DialogHints::MouseOnly);
}

// The help topic follows the caption, set each time the dialog comes up.
bool DlgCompressRepair::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        // Any title other than CompressCaption gets 239.
        setProperty("helpContextID", windowTitle() == CompressCaption ? 235 : 239);
    }
    return QDialog::event(event);
}
