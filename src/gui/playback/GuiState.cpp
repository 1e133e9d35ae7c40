/*
 * Holds the single instance that the whole GUI shares.
 */
#include "GuiState.h"

T_GuiState gGuiState;
