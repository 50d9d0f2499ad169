#pragma once

#include "platform/ui/widgetunit.h"

#include "platform/ui/forms.h"

#include <QDialog>
#include <QTableView>

#include <functional>
#include <utility>

class DialogHints;
class QButtonGroup;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QStandardItemModel;

// Option buttons of which one may be chosen, as its Value (the option's index, -1 for none). A
// key of each option chooses it, in either case.
class ChoiceList : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Value READ value WRITE setValue)

public:
    // Each option's caption with its key.
    ChoiceList(const QList<std::pair<QString, int>>& options, QWidget* parent = nullptr);
    int value() const;
    void setValue(int value);
    QList<QRadioButton*> buttons() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* m_group;
    QList<int> m_keys;
};

// A grid of one column of texts, not bound to a file: its "Rows", under its caption ("title").
class TextListGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QStringList Rows READ rows WRITE setRows)

public:
    TextListGrid(const QString& column, QWidget* parent = nullptr);
    QString title() const;
    void setTitle(const QString& title);
    QStringList rows() const;
    void setRows(const QStringList& rows);
    // The grid under its caption label, as one widget to lay out.
    QWidget* captioned(const QString& caption);

private:
    QStandardItemModel* m_model;
    QLabel* m_caption = nullptr;
};

// What the lots dialogs have in common, over the program's dialog kit: a background panel "pnlMain"
// holding every control, labels and panels named by the form, Enter moving on (or pressing a
// focused button), checks run when a field is left, and the help bar hints.
class LotsDialog : public QDialog
{
    Q_OBJECT

public:
    LotsDialog(const Forms::Form& form, const Forms::Plain& background, const QString& caption,
               QWidget* parent = nullptr);

protected:
    QFrame* background() const { return m_background; }
    DialogHints* hints() const { return m_hints; }

    QLabel* label(const Forms::Label& name, const QString& text, QWidget* buddy = nullptr);
    // A sunken panel showing a text the dialog was given.
    QLabel* panel(const Forms::Label& name);
    QPushButton* button(const Forms::ControlName& name, const QString& text);
    // A field whose check runs when it is left.
    template <class T> T* field(T* widget, const Forms::ControlName& name, std::function<void()> leaving = {})
    {
        Forms::Named(widget, name);
        addField(widget, std::move(leaving));
        return widget;
    }
    // Once the controls are made: Enter for every field and button, hints on mouse-over for the
    // controls without their own; the background's clears the help bar when the dialog has one.
    void finish(bool backgroundClears = true);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addField(QWidget* widget, std::function<void()> leaving);

    QFrame* m_background;
    DialogHints* m_hints;
    QHash<QObject*, std::function<void()>> m_leaving;
};
