#pragma once

#include "platform/ui/widgetunit.h"

#include <QColor>
#include <QFrame>

// The main window's help bar: one line of help or progress text, and the percentage flood gauge
// that long work shows in it. Flood type 0 shows no flood, 1 fills from left to right.
class HelpBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int floodPercent READ floodPercent)
    Q_PROPERTY(int floodType READ floodType)
    Q_PROPERTY(bool floodShowPct READ floodShowPct)
    Q_PROPERTY(QColor textColor READ textColor)

public:
    explicit HelpBar(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    int floodPercent() const { return m_percent; }
    // Holds whole percentages from 0 to 100: a fraction rounds to the nearest, a half to the even one.
    void setFloodPercent(float percent);
    int floodType() const { return m_floodType; }
    void setFloodType(int type);
    bool floodShowPct() const { return m_showPct; }
    void setFloodShowPct(bool show);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    int m_percent = 0;
    int m_floodType = 0;
    bool m_showPct = false;
    QColor m_textColor = Qt::black;
};
