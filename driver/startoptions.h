#pragma once

// The start-up options that say where the engine's files are: "-b DIR" (the
// book files), "-l DIR" (the game logs), "-n" (no game logs), and "--help".
// Read before anything is printed; the table width "-h N" is read by the
// start-up itself, after the banner. Any other argument is left alone.
void applyStartOptions(int argc, char** argv);
// True for an option whose next argument is its value ("-b", "-l").
bool takesFolderValue(const char* argument);

extern const char USAGE_TEXT[];
