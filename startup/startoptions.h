#pragma once

// The start-up options: "-b DIR" (the book files), "-l DIR" (the game logs),
// "-n" (no game logs), "-x" (xboard protocol 2) and "--help". Read before
// anything is printed; the table width "-h N" is read by the start-up
// itself, after the banner. Any other argument is left alone. Returns
// whether "-x" was given (a folder's name is never taken for it) and
// whether "-b" and "-l" named folders.
struct StartOptions {
  bool protocol2;
  bool bookFolderGiven;
  bool logFolderGiven;
};
StartOptions applyStartOptions(int argc, char** argv);
// True for an option whose next argument is its value ("-b", "-l").
bool takesFolderValue(const char* argument);

extern const char USAGE_TEXT[];
