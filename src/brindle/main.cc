/*
 * Passes the command line to Run, whose result becomes the exit status.
 */
#include "brindle/run.h"

int main(int argc, char** argv) { return brindle::Run(argc, argv); }
