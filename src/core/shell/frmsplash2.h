#pragma once

#include "platform/ui/widgetunit.h"

#include <QWidget>

// The start-up splash "Startup": product title, version, legal notice, credits and a picture. Only
// start-up shows and unloads it.
class FrmSplash2 : public QWidget
{
    Q_OBJECT

public:
    explicit FrmSplash2(QWidget* parent = nullptr);
};
