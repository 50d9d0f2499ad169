#include "mainwin/f_amsec.h"

#include "core/datafiles/db_cent.h"
#include "core/errhndlr.h"
#include "core/mainwindow.h"
#include "core/shell/lq1.h"
#include "core/shell/state.h"
#include "mainwin/datasource.h"
#include "mainwin/db_sec.h"
#include "mainwin/sec_sym.h"
#include "mainwin/secdisp.h"
#include "mainwin/seclist.h"
#include "platform/db/lqerror.h"
#include "platform/ui/forms.h"
#include "platform/ui/interaction.h"

#include <functional>

QString gsFindSecSymbol;
QString gsFindSecName;
QString gsFindCusip;

namespace {

const QString Dialog = QStringLiteral("dlgAddModSec");
// Set by the OK handler when the store refused the entries: the dialog shows again, as it was.
const char* const ShowAgain = "showAgain";
// What the main window's optional line box takes.
constexpr int MaxOptionalLine = 49;

QObject* control(const char* name)
{
    return Forms::Control(Dialog, QString::fromLatin1(name));
}

QString text(const char* name)
{
    return Forms::Caption(control(name));
}

void setText(const char* name, const QString& value)
{
    Forms::SetCaption(control(name), value);
}

QString mode()
{
    return Forms::Caption(Forms::Load(Dialog));
}

bool isMode(const char* caption)
{
    return mode() == QLatin1String(caption);
}

// The dialog goes on every way out, the error exit included.
struct UnloadOnExit
{
    ~UnloadOnExit() { Forms::Unload(Dialog); }
};

// The boxes take no more than the files hold.
void limitLengths()
{
    auto width = [](const char* field) {
        return gdbCentral.FieldDefOf(QStringLiteral("Securities"), QString::fromLatin1(field)).size;
    };
    control("txtSymbol")->setProperty("maxLength", width("Sec Symbol"));
    control("txtSecName")->setProperty("maxLength", width("Sec Name"));
    control("txt2ndLine")->setProperty("maxLength", MaxOptionalLine);
}

void hidePortfolioControls()
{
    for (const char* name : { "lblPortfolio", "pnlPortfolio", "lbl2ndLine", "txt2ndLine", "btnFind" }) {
        Forms::SetVisible(control(name), false);
    }
}

void fixSymbol()
{
    QObject* symbol = control("txtSymbol");
    symbol->setProperty("readOnly", true);
    symbol->setProperty("focusPolicy", QVariant::fromValue(Qt::ClickFocus));
}

// Creates the dialog in a mode, shows it until it is closed, and releases it. A refused store
// shows it again, with the entries as they were.
void openDialog(const char* caption, const std::function<void()>& setUp, const char* location)
{
    try {
        UnloadOnExit unload;
        {
            HourglassGuard hourglass;
            QObject* dialog = Forms::Load(Dialog);
            limitLengths();
            Forms::SetCaption(dialog, QString::fromLatin1(caption));
            setUp();
        }
        QObject* dialog = Forms::Load(Dialog);
        do {
            dialog->setProperty(ShowAgain, false);
            Forms::ShowModal(Dialog);
        } while (dialog->property(ShowAgain).toBool() && !ProcessEnded());
    } catch (const LqError& e) {
        ErrorExit(e, location);
    }
}

} // namespace

void ShowAddSec()
{
    openDialog(
        ADD_SEC, [] { setText("pnlPortfolio", frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]"))); },
        "ShowAddSec");
}

void ShowAddSecToCDB(const QString& sSymbol)
{
    openDialog(
        ADD_SEC_SSF,
        [&] {
            hidePortfolioControls();
            setText("txtSymbol", sSymbol);
        },
        "ShowAddSecToCDB");
}

void ShowModSecInCDB(const QString& sSecName, const QString& sSymbol, const QString& sCusip)
{
    openDialog(
        MOD_SEC_SSF,
        [&] {
            hidePortfolioControls();
            setText("txtSymbol", sSymbol);
            setText("txtSecName", sSecName);
            setText("txtCusip", sCusip);
            fixSymbol();
        },
        "ShowModSecInCDB");
}

void ShowReplaceSecInCDB(const QString& sSymbol)
{
    openDialog(
        REENTER_SEC_SSF,
        [&] {
            hidePortfolioControls();
            setText("txtSymbol", sSymbol);
            fixSymbol();
        },
        "ShowReplaceSecInCDB");
}

void AddModSec_Ok()
{
    try {
        if (!VerifyAddModSec()) {
            return;
        }
        const QString name = text("txtSecName");
        const QString symbol = text("txtSymbol");
        const QString cusip = StoredCusip(text("txtCusip"));
        const QString line = text("txt2ndLine");
        QObject* dialog = Forms::Load(Dialog);
        const QString caption = mode();
        Forms::SetVisible(dialog, false);

        bool result = false;
        if (caption == QLatin1String(ADD_SEC_SSF)) {
            frmMain().SetHelpBar(QStringLiteral("Adding Security"));
            result = AddSecToCDB(name, symbol, cusip);
        } else if (caption == QLatin1String(REENTER_SEC_SSF)) {
            frmMain().SetHelpBar(QStringLiteral("Replacing Security"));
            result = AddSecToCDB(name, symbol, cusip);
        } else if (caption == QLatin1String(MOD_SEC_SSF)) {
            frmMain().SetHelpBar(QStringLiteral("Modifying Security"));
            result = ModSecInCDB(name, symbol, cusip);
            if (result) {
                ModifySecDisplay(symbol, name, cusip);
            }
        } else if (caption == QLatin1String(ADD_SEC)) {
            frmMain().SetHelpBar(QStringLiteral("Adding Security"));
            if (AddSec(frmMain().GetCurrPortInfo(QStringLiteral("[Port Name]")), symbol, line, name, cusip)) {
                const QString centralName = GetSecInfoFromCDB(symbol, QStringLiteral("[Sec Name]"));
                const QString centralCusip = GetSecInfoFromCDB(symbol, QStringLiteral("CUSIP"));
                if (centralCusip != cusip || centralName != name || centralName.isEmpty()
                    || centralCusip.isEmpty()) {
                    const int answer = MsgBox(
                        QStringLiteral("You have changed either the Security Name or CUSIP. This ")
                            + QStringLiteral("will change it for all Securities in all Taxpayer ")
                            + QStringLiteral("Files.") + QLatin1Char('\n')
                            + QStringLiteral("If you want to do this click YES, ")
                            + QStringLiteral("otherwise click NO and the Name and CUSIP will be left ")
                            + QStringLiteral("as they were."),
                        vbYesNo + vbExclamation, QStringLiteral("Information has been changed!"));
                    if (answer == vbYes) {
                        ModSecInCDB(name, symbol, cusip);
                    }
                }
                if (State(STATE_QUERY) != SECOPEN) {
                    State(SECOPEN);
                }
                DoEvents();
                RefreshSecList();
                DoEvents();
                DisplaySecurity(symbol);
                result = true;
            }
        } else {
            MsgBox(QStringLiteral("Incorrect .caption on dlgAddModSec"), vbOKOnly + vbExclamation,
                   QStringLiteral("Warning"));
            result = true;
        }
        dialog->setProperty(ShowAgain, !result);
    } catch (const LqError& e) {
        ErrorExit(e, "AddModSec_Ok");
    }
}

bool VerifyAddModSec()
{
    try {
        if (text("txtSymbol").isEmpty()) {
            MsgBox(QStringLiteral("A symbol is required to create a security. Please enter one."),
                   vbOKOnly + vbInformation, QStringLiteral("Symbol Missing!"));
            return false;
        }
        if (text("txtCusip").isEmpty() || text("txtSecName").isEmpty()) {
            return MsgBox(QStringLiteral("It is a good idea to enter both a Security Name and a ")
                              + QStringLiteral("CUSIP; however, these are not required.") + QLatin1Char('\n')
                              + QStringLiteral("Click YES if you want to add this security as is, or ")
                              + QStringLiteral("click NO if you want to add one of these items."),
                          vbYesNo + vbQuestion, QStringLiteral("Item not entered"))
                == vbYes;
        }
        return true;
    } catch (const LqError& e) {
        ErrorExit(e, "VerifyAddModSec");
        return false;
    }
}

void FillInNameCusip()
{
    HourglassGuard hourglass;
    try {
        const QString symbol = text("txtSymbol");
        const QString name = GetSecInfoFromCDB(symbol, QStringLiteral("[Sec Name]"));
        const QString cusip = GetSecInfoFromCDB(symbol, QStringLiteral("CUSIP"));
        if (!isMode(ADD_SEC_SSF) && name != QLatin1String(SYMBOL_NOT_IN_SSF)) {
            setText("txtSecName", name);
            setText("txtCusip", cusip);
        }
    } catch (const LqError& e) {
        ErrorExit(e, "FillInNameCusip");
    }
}

void AddModSec_Find()
{
    try {
        gsFindSecSymbol.clear();
        gsFindSecName.clear();
        gsFindCusip.clear();
        ShowFindSecSymbol();
        setText("txtSymbol", gsFindSecSymbol);
        setText("txtSecName", gsFindSecName);
        setText("txtCusip", gsFindCusip);
        DoEvents();
    } catch (const LqError& e) {
        ErrorExit(e, "AddModSec_Find");
    }
}

void AddModSec_SymbolWarn()
{
    try {
        if (isMode(MOD_SEC_SSF) || isMode(REENTER_SEC_SSF)) {
            MsgBox(QStringLiteral("The Security Symbol can not be modified. If you wish to ")
                       + QStringLiteral("change to a different security you must add a new ")
                       + QStringLiteral("security using the Security menu."),
                   vbOKOnly + vbInformation, QStringLiteral("Can't modify Symbol!"));
        }
    } catch (const LqError& e) {
        ErrorExit(e, "AddModSec_SymbolWarn");
    }
}

void SecSymbol_Select()
{
    try {
        DataSource& securities = dcSecurities();
        if (securities.RecordCount() == 0) {
            MsgBox(QStringLiteral("There are no Securities to select. Please click on ")
                       + QStringLiteral("the Cancel button."),
                   vbOKOnly + vbInformation, QStringLiteral("No Securities to Modify"));
            return;
        }
        if (!securities.hasCurrent()) {
            securities.MoveFirst();
        }
        gsFindSecSymbol = securities.Columns(1).toStringOrEmpty();
        gsFindSecName = securities.Columns(0).toStringOrEmpty();
        gsFindCusip = securities.Columns(2).toStringOrEmpty();
        Forms::SetVisible(Forms::Load(QStringLiteral("dlgSecSymbol")), false);
    } catch (const LqError& e) {
        ErrorExit(e, "SecSymbol_Select");
    }
}
