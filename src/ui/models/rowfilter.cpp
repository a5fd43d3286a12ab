#include "ui/models/rowfilter.h"

namespace aethrian::ui {

namespace {

using Test = FilterCondition::Test;

} // namespace

Condition coreCondition(const FilterCondition& c, bool ignoreCase) {
    Condition out;
    out.column = c.column;
    out.test = c.test;
    const bool numeric = isNumericTest(c.test);
    // A bound is read as a number whatever blanks surround it; a text is tested as typed.
    out.text = (numeric ? c.text.trimmed() : c.text).toStdString();
    if (c.test == Test::Between) {
        out.upTo = c.upTo.trimmed().toStdString();
        // The two boxes may be filled the other way round; the condition's text (in the bar's
        // text box, a recipe, a rule) says a range low end first, as it reads back.
        const auto low = conditionNumber(out.text), high = conditionNumber(out.upTo);
        if (low && high && *low > *high)
            std::swap(out.text, out.upTo);
    }
    out.ignoreCase = ignoreCase && !numeric;
    return out;
}

std::optional<FilterCondition> barCondition(const Condition& c) {
    if (c.test > Test::NumberNotEquals)
        return std::nullopt;
    FilterCondition out;
    out.column = c.column;
    out.test = c.test;
    out.text = QString::fromStdString(c.text);
    out.upTo = QString::fromStdString(c.upTo);
    return out;
}

QString RowFilter::problem(const FilterCondition& c) {
    return QString::fromStdString(ConditionMatcher::problem(coreCondition(c, false)));
}

bool RowFilter::inForce(const FilterCondition& c) {
    const bool hasText =
        !c.text.trimmed().isEmpty() || (c.test == Test::Between && !c.upTo.trimmed().isEmpty());
    return hasText && problem(c).isEmpty();
}

std::vector<char> RowFilter::match(const std::vector<FilterCondition>& conditions, bool ignoreCase,
                                   const std::function<bool()>& halt) {
    // Only the conditions in force reach the core: an empty text keeps no record out here.
    std::vector<Condition> inForceOnly;
    std::vector<int> index;
    for (size_t i = 0; i < conditions.size(); ++i) {
        if (!inForce(conditions[i]))
            continue;
        inForceOnly.push_back(coreCondition(conditions[i], ignoreCase));
        index.push_back(static_cast<int>(i));
    }
    std::vector<char> shown = matcher_.match(inForceOnly, halt);
    failure_ = QString::fromStdString(matcher_.failure());
    const int failed = matcher_.failedCondition();
    failedCondition_ = failed < 0 ? -1 : index[static_cast<size_t>(failed)];
    return shown;
}

} // namespace aethrian::ui
