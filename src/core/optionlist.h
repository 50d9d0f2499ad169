#pragma once

#include "platform/ui/widgetunit.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QKeyEvent;
class QRadioButton;

// An option list: its choices are numbered from 0 (its Value). Each caption marks its letter with
// "&": Alt and that letter choose it from anywhere in the window, and inside the list the letter
// alone does, in either case. Enter moves on past the list's other choices to the next control, as
// Tab does.
class OptionList : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)

public:
    // A letter is the key pressed, whatever a keyboard layout types with it, or the letter typed.
    enum class Letter
    {
        Typed,
        KeyCode
    };
    // A value no choice has: takes the first choice, or leaves the choice as it is.
    enum class OutOfRange
    {
        FirstChoice,
        KeepChoice
    };

    struct Keys
    {
        // A letter for each choice, besides its marked one (none when empty).
        QString letters;
        Letter by = Letter::Typed;
        OutOfRange outOfRange = OutOfRange::FirstChoice;
    };

    OptionList(const QStringList& captions, QWidget* parent);
    OptionList(const QStringList& captions, QWidget* parent, const Keys& keys);
    int value() const;
    void setValue(int value);
    QList<QRadioButton*> buttons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int choiceOf(const QKeyEvent* key) const;
    void moveOn();

    QButtonGroup* m_group;
    Keys m_keys;
    QString m_marked; // each caption's marked letter, upper case
};
