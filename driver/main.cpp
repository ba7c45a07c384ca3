/*
 * Sets up the board and exits with status 0.
 */
#include "board/board.h"
int main() { initBoard(); return 0; }
