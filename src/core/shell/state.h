#pragma once

#include <cstdint>

// Navigation state codes.
constexpr std::int16_t CLIENTCLOSED = 1;
constexpr std::int16_t CLIENTOPEN = 2;
constexpr std::int16_t PORTOPEN = 3;
constexpr std::int16_t SECOPEN = 4;
constexpr std::int16_t STATE_QUERY = -4000;

// Moves the navigation state (1 to 4, re-applying the main window's settings every time; 0 only
// records it) or reads it (-4000), and returns the state after the call.
std::int16_t State(std::int16_t code);

void StateToCLIENTCLOSED();
void StateToCLIENTOPEN();
void StateToPORTOPEN();
void StateToSECOPEN();
