#include "sales/f_sell2.h"

#include "platform/ui/interaction.h"
#include "sales/db_meth.h"

namespace {

struct MethodName
{
    std::int16_t code;
    const char* name;
};

// In the order GetSellMethod compares them.
constexpr MethodName methodNames[] = {
    { SELL_NOT_SELECTED, "NOT SELECTED" },
    { SELL_SPECIFIC_ID, "Specific Identification" },
    { SELL_FIFO, "FIFO" },
    { SELL_AVERAGE_SINGLE, "Average Cost - Single Cat." },
    { SELL_AVERAGE_DOUBLE, "Average Cost - Double Cat." },
};

} // namespace

QString GetSellName(std::int16_t iMethod)
{
    for (const MethodName& m : methodNames) {
        if (m.code == iMethod) {
            return QLatin1String(m.name);
        }
    }
    MsgBox(QStringLiteral("Incorrect parameter passed to GetSellName"), vbOKOnly + vbCritical,
           QStringLiteral("Error!"));
    return QString();
}

std::int16_t GetSellMethod(const QString& sName)
{
    for (const MethodName& m : methodNames) {
        if (sName.compare(QLatin1String(m.name), Qt::CaseSensitive) == 0) {
            return m.code;
        }
    }
    MsgBox(QStringLiteral("Incorrect parameter passed to GetSellMethod"), vbOKOnly + vbCritical,
           QStringLiteral("Error!"));
    return SELL_NOT_SELECTED;
}
