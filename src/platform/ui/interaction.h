#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

class QObject;

// Message box styles and answers, with the numbers of the Basic runtime's MsgBox: a style adds up its
// buttons, icon and default button; an answer names the button pressed.
constexpr int vbOKOnly = 0;
constexpr int vbOKCancel = 1;
constexpr int vbAbortRetryIgnore = 2;
constexpr int vbYesNoCancel = 3;
constexpr int vbYesNo = 4;
constexpr int vbRetryCancel = 5;
constexpr int vbCritical = 16;
constexpr int vbQuestion = 32;
constexpr int vbExclamation = 48;
constexpr int vbInformation = 64;
constexpr int vbDefaultButton1 = 0;
constexpr int vbDefaultButton2 = 256;
constexpr int vbDefaultButton3 = 512;

constexpr int vbOK = 1;
constexpr int vbCancel = 2;
constexpr int vbAbort = 3;
constexpr int vbRetry = 4;
constexpr int vbIgnore = 5;
constexpr int vbYes = 6;
constexpr int vbNo = 7;

// The answers of a message box style's buttons, left to right.
std::vector<int> msgBoxButtons(int style);
// The answer of the button that Enter presses: the default button the style names, or the first
// button when the style names one the box does not have.
int msgBoxDefaultAnswer(int style);
// The answer Escape gives: Cancel, else No, else Abort, else OK for a lone OK button.
int msgBoxEscapeAnswer(int style);

// The mouse pointer shapes the program sets.
enum class MousePointer
{
    Default = 0,
    Arrow = 1,
    Hourglass = 11
};

// The one seam between the program's logic and its user, its clock and its process. The program
// installs the widget implementation; tests install a script that checks each question and answers it.
class Interaction
{
public:
    virtual ~Interaction() = default;

    // A message box: the style is the sum of the button, icon and default-button values; the
    // result is the answer (vbOK, vbYes, ...). The texts are shown as plain text.
    virtual int msgBox(const QString& prompt, int style, const QString& title) = 0;
    // A one-line prompt; no value when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText)
        = 0;
    // Pickers; no value when cancelled. A picked folder ends in "/".
    virtual std::optional<QString> pickFolder(const QString& title, const QString& startFolder) = 0;
    virtual std::optional<QString> pickOpenFile(const QString& title, const QString& startFolder,
                                                const QString& filter)
        = 0;
    virtual std::optional<QString> pickSaveFile(const QString& title, const QString& startPath,
                                                const QString& filter)
        = 0;
    // Shows a dialog (a QDialog) modally and returns its result code. A script drives the dialog
    // through its controls instead.
    virtual int showModal(QObject* dialog) = 0;

    virtual void beep() = 0;

    virtual MousePointer mousePointer() const = 0;
    virtual void setMousePointer(MousePointer pointer) = 0;

    // The clock, and a pause that lets paint and timer events through but no user input.
    virtual QDateTime now() const = 0;
    virtual void wait(int milliseconds) = 0;
    // Lets pending paint and timer events run, never user input.
    virtual void doEvents() = 0;

    // Ends the process. In the program it does not return; under a test it records the end and
    // returns, so every caller returns at once after it.
    virtual void endProcess(int exitCode) = 0;
};

// Answers every question with its default, uses the real clock and really ends the process. It is
// the seam until another is installed, and the base of the widget implementation.
class QuietInteraction : public Interaction
{
public:
    int msgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> pickFolder(const QString& title, const QString& startFolder) override;
    std::optional<QString> pickOpenFile(const QString& title, const QString& startFolder,
                                        const QString& filter) override;
    std::optional<QString> pickSaveFile(const QString& title, const QString& startPath,
                                        const QString& filter) override;
    int showModal(QObject* dialog) override;
    void beep() override;
    MousePointer mousePointer() const override;
    void setMousePointer(MousePointer pointer) override;
    QDateTime now() const override;
    void wait(int milliseconds) override;
    void doEvents() override;
    [[noreturn]] void endProcess(int exitCode) override;

private:
    MousePointer m_pointer = MousePointer::Default;
};

// The seam in use. Until one is installed, a quiet default answers every question with its
// default button and uses the real clock.
Interaction& ui();
// Installs a seam and returns the one it replaces (nullptr for the quiet default); the caller
// keeps ownership. Passing nullptr restores the quiet default.
Interaction* setInteraction(Interaction* interaction);

// The calls the procedures make, in the platform's own terms.
int MsgBox(const QString& prompt, int style = vbOKOnly, const QString& title = QString());
QDateTime Now();
QDate Today();
void DoEvents();
void Beep();

// Shows the hourglass for its lifetime and puts the saved pointer back on every way out.
class HourglassGuard
{
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;

private:
    MousePointer m_saved;
};

// Saves the pointer and puts it back on every way out, whatever is set meanwhile.
class PointerSaver
{
public:
    PointerSaver();
    ~PointerSaver();
    PointerSaver(const PointerSaver&) = delete;
    PointerSaver& operator=(const PointerSaver&) = delete;

    MousePointer saved() const { return m_saved; }

private:
    MousePointer m_saved;
};
