#include "core/lq1.h"

#include "platform/ui/interaction.h"

void ExitProgram()
{
    ui().endProcess(0);
}
