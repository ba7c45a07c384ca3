#pragma once

// Interfaces start the engine in a folder of their own choosing (the user's
// home, /usr/games), so in UCI and protocol 2 the engine keeps its files
// apart from that folder: the game logs go into the user's state folder,
// $XDG_STATE_HOME/zerdo or ~/.local/state/zerdo, unless -l names one, and
// with no book in the working directory (or the -b folder) the book installed
// with the engine is read. The console and the old xboard dialect keep
// both in the working directory, as they always have.

// The folder the package installs the book in, chosen at build time.
extern const char INSTALLED_BOOK_FOLDER[];

const int GUI_NOTICE_SIZE = 4200;

// Turned on by the program's start-up with what its options named; callers
// that run a front end in-process (the fuzzer) keep the working directory.
void enableGuiFilePlacement(bool bookFolderGiven, bool logFolderGiven);
bool guiFilePlacementEnabled();

// Before the book is loaded at the start of protocol 2: the installed
// folder becomes the book's when the named one has no book.bin.
void chooseProtocol2BookFolder();
// At the switch to UCI, the book having been loaded at start-up: with none
// found, the installed one, whose keys replace the ones in use only while
// no move has been played (the game's earlier keys would no longer match).
void loadInstalledBookForUci();
// The game logs into the state folder, made when missing (mode 0700, as
// the folders of XDG's base directories are). When it cannot be made no log
// is written, and `notice` says why (else it is ""). Nothing changes when
// placement is off or -l named the folder.
void placeGuiGameLogs(char* notice, int size);
// The logs back where they were before placeGuiGameLogs, for a caller that
// goes on in another mode.
void restoreGameLogFolder();
