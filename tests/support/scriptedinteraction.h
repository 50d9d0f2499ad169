#pragma once

#include "platform/ui/interaction.h"

#include <QList>
#include <QStringList>

#include <deque>
#include <functional>

// The seam under test: each question the program asks must match the next expectation the test
// queued, and gets the answer the test gave. The clock stands still until set or waited on, and
// ending the process is recorded instead of done.
class ScriptedInteraction : public Interaction
{
public:
    using DialogHandler = std::function<int(QObject* dialog)>;

    void expectMsgBox(const QString& title, const QString& text, int style, int answer);
    void expectMsgBoxContaining(const QString& title, const QString& fragment, int style, int answer);
    void expectInputBox(const QString& title, std::optional<QString> reply);
    void expectPickFolder(const QString& title, std::optional<QString> reply);
    void expectPickOpenFile(const QString& title, std::optional<QString> reply);
    void expectPickSaveFile(const QString& title, std::optional<QString> reply);
    // The dialog shows (not modally) while the handler drives it; its result is the handler's.
    void expectModal(const QString& objectName, DialogHandler handler);

    // Runs as each question is asked, before it is answered: what goes on elsewhere while the user
    // reads it, such as another program writing the file.
    void setWhileAsked(std::function<void(const QString& question)> action)
    {
        m_whileAsked = std::move(action);
    }

    // Empty when every question matched its expectation and every expectation was used; else one
    // line per problem. QCOMPARE(script.mismatches(), QString()) shows them on failure.
    QString mismatches() const;
    // Every question asked, in order.
    const QStringList& asked() const { return m_asked; }

    void setNow(const QDateTime& now) { m_now = now; }
    const QList<MousePointer>& pointerChanges() const { return m_pointerChanges; }
    int beeps() const { return m_beeps; }
    int endProcessCalls() const { return m_endProcessCalls; }

    int msgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> pickFolder(const QString& title, const QString& startFolder) override;
    std::optional<QString> pickOpenFile(const QString& title, const QString& startFolder,
                                        const QString& filter) override;
    std::optional<QString> pickSaveFile(const QString& title, const QString& startPath,
                                        const QString& filter) override;
    int showModal(QObject* dialog) override;
    void beep() override { ++m_beeps; }
    MousePointer mousePointer() const override { return m_pointer; }
    void setMousePointer(MousePointer pointer) override;
    QDateTime now() const override { return m_now; }
    void wait(int milliseconds) override;
    void doEvents() override;
    void endProcess(int exitCode) override;

private:
    enum class Kind
    {
        MsgBox,
        InputBox,
        PickFolder,
        PickOpenFile,
        PickSaveFile,
        Modal
    };
    struct Expectation
    {
        Kind kind;
        QString title; // the object name for a dialog
        QString text;
        bool fragment = false;
        int style = 0;
        int answer = 0;
        std::optional<QString> reply;
        DialogHandler handler;
    };

    std::optional<Expectation> next(Kind kind, const QString& title, const QString& question);
    std::optional<QString> pick(Kind kind, const QString& title, const QString& question);

    std::deque<Expectation> m_expected;
    std::function<void(const QString& question)> m_whileAsked;
    QStringList m_asked;
    QStringList m_mismatches;
    QDateTime m_now { QDate(2006, 7, 31), QTime(9, 30) };
    MousePointer m_pointer = MousePointer::Default;
    QList<MousePointer> m_pointerChanges;
    int m_beeps = 0;
    int m_endProcessCalls = 0;
};

// Installs a seam for its lifetime and puts the previous one back.
class ScopedInteraction
{
public:
    explicit ScopedInteraction(Interaction& interaction)
        : m_previous(setInteraction(&interaction))
    {
    }
    ~ScopedInteraction() { setInteraction(m_previous); }
    ScopedInteraction(const ScopedInteraction&) = delete;
    ScopedInteraction& operator=(const ScopedInteraction&) = delete;

private:
    Interaction* m_previous;
};
