#pragma once

// Choosing a symbol's sell method: the prompt that offers the four methods, used by the menu command
// and by the basis run for every symbol still without a method, and the menu command itself.

#include <QString>

#include <cstdint>

// The prompt's answer: the chosen code 0 to 3, or 255 when it was cancelled or closed.
extern std::int16_t giSellMethodChoice;

// Shows the prompt with iDefault chosen (255 chooses FIFO), the message line, and a check box
// captioned sOptionText unless that is empty. Returns the chosen code, or 255 for Cancel, closing or
// an error. iOptionValue is 1 when the check box was shown and ticked, else 0.
std::int16_t RetrieveSellMethod(std::int16_t iDefault, const QString& sMessage, const QString& sOptionText,
                                int& iOptionValue);

// Security > Change Sell Method: after a warning, the prompt sets the selected security's method.
void SetNewSellMethod();

// The method a letter typed in the prompt's option list chooses, from the one chosen now, or -1 for
// none. S is underlined in two options: it chooses Specific Identification, and Average Cost - Single
// Category when Specific Identification is already chosen, so that typing it again moves on.
int MethodForLetter(QChar letter, int current);

// The prompt's buttons, and a key typed in its option list (P, F, S or D choose a method).
void Method_OK();
void Method_Cancel();
void Method_KeyPress(const QString& typed);
