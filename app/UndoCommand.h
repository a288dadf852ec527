#pragma once
// The command-line operations on restore points, run in the working folder
// without a window (no display needed):
//   q7UpdateModulo --undo [--force]   puts back the newest save not yet undone
//   q7UpdateModulo --restore-points   lists the restore points, newest first
// Messages go to the standard error stream, the listing to standard output.
// Exit status: 0 done, 2 failure, 3 refused (files changed since the save),
// 64 for options it does not know.
namespace q7 {

// True when the first argument asks for one of these operations.
bool IsRestoreCommand(const char *firstArgument);

// Runs the operation of argv[1] with the options after it; returns the exit status.
int RunRestoreCommand(int argc, char **argv);

}  // namespace q7
