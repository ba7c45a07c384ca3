#pragma once

// The search's reports in the console and xboard dialects: the thinking
// lines, the analysis status lines, "Mate", and the input read while the
// engine thinks.
void useClassicThinkingHooks();
// The limits of the engine's turn in these dialects: the processor clock,
// the allotment from the game's clock, no time limit in analysis.
void setClassicSearchLimits();
