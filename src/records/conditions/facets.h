#pragma once

#include "records/table/rowsubset.h"
#include "records/table/table.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace aethrian {

// One value of a column and how many of the records counted hold it.
struct FacetValue {
    std::string value;
    size_t count = 0;

    bool operator==(const FacetValue&) const = default;
};

// The numbers of a column whose every non-empty value reads as a number (either decimal divider,
// as the numeric conditions read cells): their range and how the records spread over it.
struct FacetNumbers {
    double min = 0;
    double max = 0;
    std::string minText, maxText; // as the file writes them (a decimal comma stays)
    // Records per equal part of [min, max], the last part closed; one part when min == max.
    std::vector<size_t> bins;
    size_t empty = 0; // records whose cell is empty, in no part
};

// What a column holds over some records: the filter bar's facets. `records` is how many records
// were counted, the number `select --format count` prints for the same conditions.
struct Facet {
    size_t records = 0;
    // Most frequent first, equal counts in byte order of the value, at most the limit asked for.
    std::vector<FacetValue> values;
    size_t moreValues = 0; // distinct values past the limit
    std::optional<FacetNumbers> numbers;
};

inline constexpr size_t kFacetValues = 50;
inline constexpr size_t kFacetBins = 10;

// Counts the values of `column` over the records of `rows` (every record, or those a filter
// shows). Linear in the records: each distinct value is read as a number once.
Facet facetOf(const Table& table, const RowSubset& rows, size_t column,
              size_t valueLimit = kFacetValues, size_t bins = kFacetBins);

} // namespace aethrian
