#pragma once
// Every form of the command line but the window's: the usage, the version, a
// refused command line, a replay of answers, --undo and --restore-points.
// None of them loads a widget library or needs a display.
#include "app/CommandLine.h"

namespace q7 {

// Runs the request (any action but Window) and returns the exit status.
// program: the program's path as started (argv[0]).
int RunWithoutWindow(const CommandLineRequest &request, char *program);

}  // namespace q7
