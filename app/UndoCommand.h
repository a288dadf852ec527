#pragma once
// The command-line operations on restore points, run in the working folder
// without a window (no display needed):
//   q7UpdateModulo --undo [--force]   puts back the newest save not yet undone
//   q7UpdateModulo --restore-points   lists the restore points, newest first
// Messages go to the standard error stream, the listing to standard output.
// Exit status: 0 done, 2 failure, 3 refused (files changed since the save).
// The command line is read in app/CommandLine.
namespace q7 {

// Runs --undo (undo true) or --restore-points; returns the exit status.
int RunRestoreCommand(bool undo, bool force);

}  // namespace q7
