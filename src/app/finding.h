#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace aethrian {

// How much a finding matters: a CI run fails on errors (or, when asked, on less).
enum class Severity { Info, Warning, Error };

// One thing a check found, as data: every front end (the window's logs, the CLI, the lint and its
// report formats) renders it, none reads anything back out of its message. A check fills what it
// knows (its subject, the record a line names, the values, the severity, the message in its own
// words); the runner that knows the file adds the check's name, the file and its line.
struct Finding {
    // `at` when the finding is about no row or line of its subject.
    static constexpr size_t kNowhere = static_cast<size_t>(-1);

    std::string check;
    std::string kind;    // server file kind of the file it concerns
    std::string file;    // that file's path
    size_t line = 0;     // 1-based; 0 when the finding names no line (a check ended by an error)
    std::string record;  // record name, "" when there is none
    std::string id;      // record ID, "" when there is none
    std::string message; // the line the editor's check logs, in the check's own words
    Severity severity = Severity::Error;
    // What tells it apart from its check's other findings in the file whatever the order of the
    // records, where its record and message do not: a duplicate pair is named in the order its
    // rows stand, a field-order finding names its row. "" when they do.
    std::string about{};
    // The subject the check reports on: a grid row of its table (from 1), or a 0-based line of
    // its text; which of the two, its check says.
    size_t at = kNowhere;
    // The values involved, in the order the check's message names them.
    std::vector<std::string> values{};
};

} // namespace aethrian
