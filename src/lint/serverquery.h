#pragma once

#include "app/progress.h"
#include "query/serverdb.h"

#include <string>

namespace aethrian {

// Reads the server files the lint's search finds in `dir` (petdata.txt too) for the SQL tables:
// record files through the document's reader, side files decoded as their panes hold them, every
// file on a core of its own. The search's and the reads' errors are theirs (a missing folder an
// ExpectedProblem, an unreadable file an OperationError; the first by path when several fail); a
// folder without any of the files is an ExpectedProblem.
LoadedServer loadServerFolder(const std::string& dir, Progress* progress = nullptr);

} // namespace aethrian
