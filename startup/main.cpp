/*
 * Hands the command line to runEngine and exits with its status.
 */
#include "startup/startup.h"

int main(int argc, char** argv) { return runEngine(argc, argv); }
