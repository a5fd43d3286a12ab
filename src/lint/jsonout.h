#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace aethrian {

// What the lint's JSON reports (its own, SARIF, the Code Quality report) share: texts made
// valid for JSON and values written by the JSON library with the report's escapes.

// The text a JSON report holds for `text`: a byte that is not part of valid UTF-8 (a file name
// from another system) cannot be written as itself in JSON, nor as \u00XX, which stands for a
// different, valid character; it becomes the four characters "\xNN", as the text report shows
// it. A name that really holds those four characters reads back the same, so the baseline
// compares texts in this form.
std::string jsonText(std::string_view text);

// A JSON string of `text` made valid by jsonText.
nlohmann::ordered_json jsonValue(std::string_view text);

// `value` (its strings made by jsonValue) as the JSON library writes it (`indent` as its dump
// takes it), with every control (C0, DEL and C1) a \u00XX escape but for \n, \r and \t, so the
// report is also safe to print on a terminal.
std::string dumpJson(const nlohmann::ordered_json& value, int indent = -1);

} // namespace aethrian
