/*
 * Answers the program's questions from a queue that the test fills in order. Each expect call
 * appends one expectation. Each question goes through next, which records it, runs the while-asked
 * action and takes the front expectation. A wrong kind or title, or an empty queue, is recorded as
 * a mismatch, and the question gets a fallback answer. That fallback is the style's default answer
 * for a message box, no reply for a prompt or picker, and 0 for a dialog. mismatches() reports
 * those problems plus every expectation still queued.
 */
#include "scriptedinteraction.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QWidget>

#include <algorithm>

namespace {

QString kindName(int kind)
{
    // Indexed by Kind's values in declaration order, so a new Kind needs its name at the same
    // position.
    static const char* const names[]
        = { "message box", "prompt", "folder picker", "open-file picker", "save-file picker", "dialog" };
    return QString::fromLatin1(names[kind]);
}

} // namespace

void ScriptedInteraction::expectMsgBox(const QString& title, const QString& text, int style, int answer)
{
    // fragment false: the asked prompt must equal text exactly.
    m_expected.push_back({ Kind::MsgBox, title, text, false, style, answer, std::nullopt, {} });
}

void ScriptedInteraction::expectMsgBoxContaining(const QString& title, const QString& fragment, int style,
                                                 int answer)
{
    // fragment true: the prompt only has to contain the text.
    m_expected.push_back({ Kind::MsgBox, title, fragment, true, style, answer, std::nullopt, {} });
}

void ScriptedInteraction::expectInputBox(const QString& title, std::optional<QString> reply)
{
    // The reply is handed back as it is, so a std::nullopt reply looks the same to the program as
    // an unmatched question.
    m_expected.push_back({ Kind::InputBox, title, {}, false, 0, 0, std::move(reply), {} });
}

void ScriptedInteraction::expectPickFolder(const QString& title, std::optional<QString> reply)
{
    m_expected.push_back({ Kind::PickFolder, title, {}, false, 0, 0, std::move(reply), {} });
}

void ScriptedInteraction::expectPickOpenFile(const QString& title, std::optional<QString> reply)
{
    m_expected.push_back({ Kind::PickOpenFile, title, {}, false, 0, 0, std::move(reply), {} });
}

void ScriptedInteraction::expectPickSaveFile(const QString& title, std::optional<QString> reply)
{
    m_expected.push_back({ Kind::PickSaveFile, title, {}, false, 0, 0, std::move(reply), {} });
}

void ScriptedInteraction::expectModal(const QString& objectName, DialogHandler handler)
{
    m_expected.push_back({ Kind::Modal, objectName, {}, false, 0, 0, std::nullopt, std::move(handler) });
}

QString ScriptedInteraction::mismatches() const
{
    // Problems found while answering come first, then one "never asked" line per expectation left,
    // in queue order.
    QStringList problems = m_mismatches;
    for (const Expectation& e : m_expected) {
        problems << QStringLiteral("never asked: %1 \"%2\" %3")
                        .arg(kindName(static_cast<int>(e.kind)), e.title, e.text);
    }
    return problems.join(QLatin1Char('\n'));
}

std::optional<ScriptedInteraction::Expectation> ScriptedInteraction::next(Kind kind, const QString& title,
                                                                          const QString& question)
{
    // Recorded and acted on before matching, so even an unexpected question shows in asked() and
    // triggers the action.
    m_asked << question;
    if (m_whileAsked) {
        m_whileAsked(question);
    }
    if (m_expected.empty()) {
        m_mismatches << QStringLiteral("unexpected: %1").arg(question);
        return std::nullopt;
    }
    // The expectation is used up even when it does not match, so a question asked in place of
    // another consumes it and later ones still line up.
    Expectation e = std::move(m_expected.front());
    m_expected.pop_front();
    if (e.kind != kind || e.title != title) {
        m_mismatches << QStringLiteral("expected %1 \"%2\", asked: %3")
                            .arg(kindName(static_cast<int>(e.kind)), e.title, question);
        return std::nullopt;
    }
    return e;
}

int ScriptedInteraction::msgBox(const QString& prompt, int style, const QString& title)
{
    // For style 4, title "T" and prompt "Go?" this gives: message box 4 "T": Go?
    const QString question = QStringLiteral("message box %1 \"%2\": %3").arg(style).arg(title, prompt);
    const auto e = next(Kind::MsgBox, title, question);
    if (!e) {
        return msgBoxDefaultAnswer(style);
    }
    // A text or style mismatch is recorded, but the scripted answer is still returned if the asked
    // style offers it.
    const bool textMatches = e->fragment ? prompt.contains(e->text) : prompt == e->text;
    if (!textMatches || e->style != style) {
        m_mismatches << QStringLiteral("expected message box %1 \"%2\": %3\n  asked: %4")
                            .arg(e->style)
                            .arg(e->title, e->text, question);
    }
    // An answer the asked style has no button for is recorded and replaced by the style's default,
    // so the program only sees a button it offered.
    const std::vector<int> buttons = msgBoxButtons(style);
    if (std::find(buttons.begin(), buttons.end(), e->answer) == buttons.end()) {
        m_mismatches << QStringLiteral("answer %1 is no button of: %2").arg(e->answer).arg(question);
        return msgBoxDefaultAnswer(style);
    }
    return e->answer;
}

std::optional<QString> ScriptedInteraction::inputBox(const QString& prompt, const QString& title,
                                                     const QString& defaultText)
{
    // The default text is part of the recorded question, in brackets.
    const QString question = QStringLiteral("prompt \"%1\": %2 [%3]").arg(title, prompt, defaultText);
    const auto e = next(Kind::InputBox, title, question);
    return e ? e->reply : std::nullopt;
}

std::optional<QString> ScriptedInteraction::pick(Kind kind, const QString& title, const QString& question)
{
    const auto e = next(kind, title, question);
    return e ? e->reply : std::nullopt;
}

std::optional<QString> ScriptedInteraction::pickFolder(const QString& title, const QString& startFolder)
{
    return pick(Kind::PickFolder, title,
                QStringLiteral("folder picker \"%1\" in %2").arg(title, startFolder));
}

std::optional<QString> ScriptedInteraction::pickOpenFile(const QString& title, const QString& startFolder,
                                                         const QString& filter)
{
    return pick(Kind::PickOpenFile, title,
                QStringLiteral("open-file picker \"%1\" in %2 [%3]").arg(title, startFolder, filter));
}

std::optional<QString> ScriptedInteraction::pickSaveFile(const QString& title, const QString& startPath,
                                                         const QString& filter)
{
    return pick(Kind::PickSaveFile, title,
                QStringLiteral("save-file picker \"%1\" at %2 [%3]").arg(title, startPath, filter));
}

int ScriptedInteraction::showModal(QObject* dialog)
{
    // A null dialog is matched under an empty object name.
    const QString name = dialog ? dialog->objectName() : QString();
    const auto e = next(Kind::Modal, name, QStringLiteral("dialog \"%1\"").arg(name));
    // Without a matching expectation, or with no handler, the dialog is never shown and its result
    // is 0.
    if (!e || !e->handler) {
        return 0;
    }
    // Only a widget is shown and hidden; any other QObject goes to the handler as it is.
    auto* widget = qobject_cast<QWidget*>(dialog);
    if (widget) {
        widget->show();
    }
    const int result = e->handler(dialog);
    if (widget) {
        widget->hide();
    }
    return result;
}

void ScriptedInteraction::setMousePointer(MousePointer pointer)
{
    m_pointer = pointer;
    m_pointerChanges << pointer;
}

void ScriptedInteraction::wait(int milliseconds)
{
    // Moves the fake clock instead of sleeping: from the default 09:30:00, wait(1500) makes now()
    // 09:30:01.5.
    m_now = m_now.addMSecs(milliseconds);
    doEvents();
}

void ScriptedInteraction::doEvents()
{
    // Runs timers and posted events but no user input.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ScriptedInteraction::endProcess(int /*exitCode*/)
{
    // Only counted: the process goes on and the exit code is dropped.
    ++m_endProcessCalls;
}
