#pragma once
// One run of the chain on one board, as a designer runs it:
//
// 1. Checks, before anything is written, telling every fault (exit 2): the
//    command line, the programs, the input files (input_files.h) and
//    OUT_FOLDER (output_folder.h).
// 2. Makes the missing folders of OUT_FOLDER, locks it (folder_lock.h; a
//    second run waits and says so once), checks that its old results are
//    the chain's to replace (old_results.h, exit 2), and makes and enters
//    the run's folder (run_folder.h) with a new, empty project.
// 3. Runs the programs in the run's folder (chain_steps.h, subprocess.h),
//    their messages into its run.log, and prints one line per program on
//    standard output: the paths in the project before and after it, and
//    its wall time. A step that fails ends the run (exit 1), keeping the
//    run's folder and OUT_FOLDER as it was; so does a netlist that gave no
//    net, and a tagged file that set nothing on the board. Then the page
//    assets' script puts the style sheet and icons beside the pages.
// 4. Replaces the old results by the new ones, all or none
//    (results_replace.h; exit 1 when it fails), and removes the old ones
//    with the run's folder (tree_removal.h). Both steps say so, with a
//    count of seconds on a terminal (progress_line.h).
//
// Signals (ending_signals.h): until the replace begins, a signal removes
// the run's folder whole and the folders made for OUT_FOLDER, and the
// chain ends by it; one sent to the chain alone acts when the program that
// runs has ended, and a program that such a signal ended ends the chain by
// it too. A signal during the replace acts once it is done or undone. While
// the old results are removed, a signal ends the chain at once, telling
// where the rest of them is.

#include <string>
#include <vector>

#include "chain/chain_messages.h"
#include "chain/ending_signals.h"

// How the chain ends: by a signal, or with an exit code (0 done, 1 a step
// or the replace failed, 2 nothing ran).
struct cChainEnd {
  int exit_code = 0;
  int signal = 0;  // the signal to end by; 0 for none
};

// Runs the chain with the arguments after its name; it tells through
// `messages` and takes signals from `signals`.
cChainEnd RunChain(const std::vector<std::string>& args, const cMessages& messages,
                   const cEndingSignals& signals);
