#pragma once

#include "app/progress.h"
#include "recipes/recipe.h"

#include <cstddef>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace aethrian {

// What a capture found different between the two folders, for the summary.
struct CaptureCounts {
    size_t files = 0;   // record files that differ
    size_t records = 0; // paired records with a changed cell
    size_t cells = 0;
    size_t added = 0;                          // records only the tuned files hold
    size_t removed = 0;                        // records only the reference files hold
    size_t lines = 0;                          // places where lines that are no records differ
    std::map<std::string, size_t> stepsByKind; // "change" -> 3, "set" -> 12
    // "cells: 1,234 in 1,100 records, 2 records added, 1 removed, lines at 3 places, 2 files;
    // steps: 2 change, 3 set"
    std::string summary() const;
};

struct CapturedRecipe {
    Recipe recipe;
    std::string text; // the recipe as written (printRecipe)
    CaptureCounts counts;
    std::vector<std::string> read; // the record files of both folders, as found
};

// Thrown when the caller's progress asked the capture to stop: nothing was captured.
struct CaptureHalted : std::exception {
    const char* what() const noexcept override { return "capture halted"; }
};

// The recipe that turns the record files of `referenceDir` into those of `tunedDir`. Files pair
// by the whole-server check's name rules, records by identity (the merge's rounds). The steps come
// in this order, per file: column-wide rules (change and round) where one rule, checked by the
// planner itself on every record its where selects, gives exactly the tuned texts; one set per
// cell left; records removed, records added; the lines that are no records. Every search is a
// fixed list of candidates, each checked in one pass over the records.
//
// The recipe is proved before it is returned: applied to `referenceDir` in memory (runRecipe) it
// must give every record file of `tunedDir` byte for byte, as apply writes them; otherwise
// OperationError naming the first difference. A record file only one folder holds is an
// ExpectedProblem. `progress` hears the files done of the files to compare; answered false (at a
// file or before the proof) the capture stops with CaptureHalted.
CapturedRecipe captureTuning(const std::string& referenceDir, const std::string& tunedDir,
                             char divider, Progress* progress = nullptr);

} // namespace aethrian
