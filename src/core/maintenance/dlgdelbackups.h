#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

class DialogHints;

// "Delete Backup Files": deletes the backup copies that compress and repair leave, or explains them.
class DlgDelBackups : public QDialog
{
    Q_OBJECT

public:
    explicit DlgDelBackups(QWidget* parent = nullptr);

private:
    DialogHints* m_hints;
};
