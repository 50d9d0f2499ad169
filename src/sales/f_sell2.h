#pragma once

// The sell method names.

#include <QString>

#include <cstdint>

// The display name of a method code; another code shows an error box and gives "".
QString GetSellName(std::int16_t iMethod);
// The code of a display name, compared exactly; another text shows an error box and gives 255 (not
// selected), so that a text nobody chose never stands for a method.
std::int16_t GetSellMethod(const QString& sName);
