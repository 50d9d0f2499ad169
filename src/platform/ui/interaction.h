#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class QObject;

// Message box styles and answers, numbered as the Parts give them.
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

// The mouse pointer shapes the program sets.
enum class MousePointer { Default = 0, Arrow = 1, Hourglass = 11 };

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

// The seam in use. Until one is installed, a quiet default answers every question with its
// default button and uses the real clock.
Interaction& ui();
// Installs a seam; the caller keeps ownership. Passing nullptr restores the quiet default.
void setInteraction(Interaction* interaction);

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
