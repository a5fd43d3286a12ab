#pragma once

#include <cstddef>

namespace aethrian {

// How a long operation reports to whoever started it, and learns whether to go on. The operation
// calls update() now and then (at its own refresh points, on the thread it runs on) with how many
// of its steps are done; the answer false asks it to stop at the next point where stopping leaves
// nothing half made. An operation that cannot stop part-way (a save) reports all the same and
// goes on. The operation never learns who listens: the editor turns the calls into a button's
// busy caption and a label, read on the window's thread; the CLI and the tests pass none.
class Progress {
  public:
    virtual ~Progress() = default;
    // `done` of `total` steps (records, lines, files or checks: the operation's own unit).
    virtual bool update(size_t /*done*/, size_t /*total*/) { return true; }
};

} // namespace aethrian
