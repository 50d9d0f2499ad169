/*
 * Holds the installed Interaction in a file-level pointer and falls back to a static
 * QuietInteraction while none is installed. The free functions and pointer guards all reach the
 * seam through ui(), so installing a seam redirects every one of them at once. The message box
 * helpers decode a style number into the buttons it shows and into the answers Enter and Escape
 * give. QuietInteraction answers with the Enter answer.
 */
#include "platform/ui/interaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// Not owned: setInteraction only swaps the pointer, and the caller keeps the object alive while it
// is installed.
Interaction* g_installed = nullptr;

QuietInteraction& quietDefault()
{
    static QuietInteraction quiet;
    return quiet;
}

bool hasAnswer(const std::vector<int>& buttons, int answer)
{
    return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

} // namespace

std::vector<int> msgBoxButtons(int style)
{
    // Only the low four bits choose the buttons: 36 (vbYesNo + vbQuestion) gives 4, Yes and No; 6
    // to 15 fall to OK alone.
    switch (style & 0xF) {
    case vbOKCancel:
        return { vbOK, vbCancel };
    case vbAbortRetryIgnore:
        return { vbAbort, vbRetry, vbIgnore };
    case vbYesNoCancel:
        return { vbYes, vbNo, vbCancel };
    case vbYesNo:
        return { vbYes, vbNo };
    case vbRetryCancel:
        return { vbRetry, vbCancel };
    default:
        return { vbOK };
    }
}

int msgBoxDefaultAnswer(int style)
{
    const std::vector<int> buttons = msgBoxButtons(style);
    // Bits 8 to 11 pick the default. 260 (vbYesNo + vbDefaultButton2) gives index 1, vbNo.
    // vbDefaultButton3 on an OK-only box gives index 2, past its one button, so the answer is
    // vbOK.
    const auto index = static_cast<std::size_t>((style & 0xF00) / vbDefaultButton2);
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int msgBoxEscapeAnswer(int style)
{
    const std::vector<int> buttons = msgBoxButtons(style);
    // The order is the preference: YesNoCancel escapes with Cancel, YesNo with No,
    // AbortRetryIgnore with Abort.
    for (const int answer : { vbCancel, vbNo, vbAbort }) {
        if (hasAnswer(buttons, answer)) {
            return answer;
        }
    }
    return vbOK;
}

int QuietInteraction::msgBox(const QString& /*prompt*/, int style, const QString& /*title*/)
{
    return msgBoxDefaultAnswer(style);
}

std::optional<QString> QuietInteraction::inputBox(const QString& /*prompt*/, const QString& /*title*/,
                                                  const QString& /*defaultText*/)
{
    return std::nullopt;
}

std::optional<QString> QuietInteraction::pickFolder(const QString& /*title*/, const QString& /*startFolder*/)
{
    return std::nullopt;
}

std::optional<QString> QuietInteraction::pickOpenFile(const QString& /*title*/,
                                                      const QString& /*startFolder*/,
                                                      const QString& /*filter*/)
{
    return std::nullopt;
}

std::optional<QString> QuietInteraction::pickSaveFile(const QString& /*title*/, const QString& /*startPath*/,
                                                      const QString& /*filter*/)
{
    return std::nullopt;
}

int QuietInteraction::showModal(QObject* /*dialog*/)
{
    return 0; // rejected, as if the user closed it
}

void QuietInteraction::beep()
{
}

MousePointer QuietInteraction::mousePointer() const
{
    return m_pointer;
}

void QuietInteraction::setMousePointer(MousePointer pointer)
{
    m_pointer = pointer;
}

QDateTime QuietInteraction::now() const
{
    return QDateTime::currentDateTime();
}

void QuietInteraction::wait(int milliseconds)
{
    // Sleeps in short slices so that paint and timer events keep flowing, but no user input.
    constexpr int slice = 10;
    QElapsedTimer elapsed;
    elapsed.start();
    for (;;) {
        // Events run before the time check, so wait(0) or a negative wait still processes pending
        // events once.
        doEvents();
        const qint64 left = milliseconds - elapsed.elapsed();
        if (left <= 0) {
            break;
        }
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, slice)));
    }
}

void QuietInteraction::doEvents()
{
    if (QCoreApplication::instance()) {
        // Without an application object there is no event loop to serve, so this does nothing.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void QuietInteraction::endProcess(int exitCode)
{
    // _Exit skips atexit handlers and destructors and need not flush stdio, so every open stream
    // is flushed first.
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

Interaction& ui()
{
    return g_installed ? *g_installed : quietDefault();
}

Interaction* setInteraction(Interaction* interaction)
{
    return std::exchange(g_installed, interaction);
}

int MsgBox(const QString& prompt, int style, const QString& title)
{
    return ui().msgBox(prompt, style, title);
}

QDateTime Now()
{
    return ui().now();
}

QDate Today()
{
    return ui().now().date();
}

void DoEvents()
{
    ui().doEvents();
}

void Beep()
{
    ui().beep();
}

HourglassGuard::HourglassGuard()
    : m_saved(ui().mousePointer())
{
    // The pointer is saved from the seam installed at construction; the destructor restores it on
    // whichever seam is installed then.
    ui().setMousePointer(MousePointer::Hourglass);
}

HourglassGuard::~HourglassGuard()
{
    ui().setMousePointer(m_saved);
}

PointerSaver::PointerSaver()
    : m_saved(ui().mousePointer())
{
}

PointerSaver::~PointerSaver()
{
    ui().setMousePointer(m_saved);
}
