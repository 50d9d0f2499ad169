#pragma once

#include "platform/ui/widgetunit.h"

#include <QDialog>

// "Backup - Restore": the two data folders and the notice that the program keeps no backups itself.
class DlgBackupRestore : public QDialog
{
    Q_OBJECT

public:
    explicit DlgBackupRestore(QWidget* parent = nullptr);
};
