#include "rates/rateschecker.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "records/document/recordkind.h"
#include "records/text/textfile.h"

#include <algorithm>

namespace aethrian {

const std::array<RateMark, 15> kRateMarks = {{
    {0, 0, "acquire_exp_rate=", "4,2", nullptr},
    {0, 1, "acquire_sp=", "7", nullptr},
    {0, 4, "rp_cedar_staff", "2,2263", "rp_cedar_staff"},
    {0, 2, "adena", "42", nullptr},
    {0, 3, "small_shield", "58,8121", "small_shield"},
    {1, 0, "acquire_exp_rate=", "2,23", nullptr},
    {1, 1, "acquire_sp=", "231", nullptr},
    {1, 4, "crafted_leather", "6,1404", "crafted_leather"},
    {1, 2, "adena", "493", nullptr},
    {1, 3, "brigandine_temper", "24,6652", "brigandine_temper"},
    {2, 0, "acquire_exp_rate=", "1,2", nullptr},
    {2, 1, "acquire_sp=", "583", nullptr},
    {2, 4, "blue_wolve's_breastplate_part", "4,4055", "blue_wolve's_breastplate_part"},
    {2, 2, "adena", "848", nullptr},
    {2, 3, "doom_shield", "0,1954", "doom_shield"},
}};

const std::array<const char*, 3> kRateMonsterNames = {"[orc_grunt]", "[porta]", "[karik]"};
const std::array<const char*, 3> kRateMonsterLabels = {"Orc Grunt", "Porta", "Karik"};
const std::array<const char*, 5> kRateColumnLabels = {"Exp", "Sp", "Adena", "Drop", "Spoil"};

std::string ratesWorkingText(std::string_view fileBytes) {
    const TextLines lines = splitRecordLines(decodeTextUtf16MarksOnly(fileBytes).text);
    std::string out;
    out.reserve(lines.text().size() + 2 * lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        out += "\r\n";
    }
    return out;
}

namespace {

long double divide(long double value, long double reference) {
    if (reference == 0)
        throw OperationError(value == 0 ? "Invalid floating point operation"
                                        : "Floating point division by zero");
    return value / reference;
}

} // namespace

namespace {

// The line of the first record named exactly `name` (with its brackets): a record line carries
// the begin marker, and its name is what stands between the line's first "[" and first "]", so
// a comment, another record's drop list or a longer name that merely contains it is passed over.
std::string_view recordLineNamed(std::string_view text, std::string_view name) {
    size_t at = text.find(name);
    while (at != std::string_view::npos) {
        const size_t newline = text.rfind('\n', at);
        const size_t lineStart = newline == std::string_view::npos ? 0 : newline + 1;
        const size_t lineEnd = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        if (line.find('[') == at - lineStart &&
            line.find(kNpcMarks.begin) != std::string_view::npos)
            return line;
        // No later occurrence on this line can be its name either: go on from the next line,
        // so a line full of the name is read once.
        at = text.find(name, lineEnd);
    }
    return {};
}

// The value a mark names in one record line, or nothing when the record lacks it. A field's
// value runs to the next TAB. A drop entry is split into its parts at ";" up to its closing
// "}": "adena" reads the minimum (the second part), an item its chance (the fourth part), so the
// number of digits in the counts does not matter.
std::optional<std::string_view> markValue(std::string_view line, const RateMark& mark) {
    const std::string_view key = mark.mark;
    if (mark.column <= 1) {
        for (size_t at = line.find(key); at != std::string_view::npos;
             at = line.find(key, at + 1)) {
            if (at == 0 || line[at - 1] == '\t' || line[at - 1] == ' ') {
                const std::string_view rest = line.substr(at + key.size());
                return rest.substr(0, std::min(rest.find('\t'), rest.size()));
            }
        }
        return std::nullopt;
    }
    const std::string entryName = "[" + std::string(key) + "]";
    const size_t at = line.find(entryName);
    if (at == std::string_view::npos)
        return std::nullopt;
    std::string_view entry = line.substr(at);
    entry = entry.substr(0, std::min(entry.find('}'), entry.size()));
    const size_t wanted = mark.column == 2 ? 1 : 3;
    for (size_t part = 0;; ++part) {
        const size_t semi = entry.find(';');
        if (part == wanted)
            return entry.substr(0, std::min(semi, entry.size()));
        if (semi == std::string_view::npos)
            return std::nullopt;
        entry.remove_prefix(semi + 1);
    }
}

} // namespace

void checkRates(std::string_view text, const std::array<std::string, 15>& references, char divider,
                const std::function<void(size_t, const RateResult&)>& result) {
    size_t i = 0;
    for (int monster = 0; monster < 3; ++monster) {
        const size_t first = i;
        while (i < kRateMarks.size() && kRateMarks[i].monster == monster)
            ++i;
        const std::string_view line =
            recordLineNamed(text, kRateMonsterNames[static_cast<size_t>(monster)]);
        if (line.empty()) {
            result(first, {"N/A", {}}); // the Exp edit; the others keep what they held
            continue;
        }
        for (size_t m = first; m < i; ++m) {
            const std::optional<std::string_view> raw = markValue(line, kRateMarks[m]);
            if (!raw) {
                result(m, {"N/A", {}});
                continue;
            }
            RateResult r;
            r.tooltip = dotRem(*raw, divider);
            result(m, r);
            const long double reference = readNumber(references[m], divider);
            const long double value = parseFloat(r.tooltip, divider);
            r.text = formatGeneral(divide(value, reference), 10, divider);
            result(m, r);
        }
    }
}

RatesRun checkRatesFile(const std::string& path, const std::array<std::string, 15>& references,
                        char divider, const RatesSteps& steps) {
    if (!fileExists(path))
        throw ExpectedProblem("Error: file doesn't exists!");
    if (steps.reading)
        steps.reading();
    const std::string bytes = readFileBytes(path);
    if (steps.decoding)
        steps.decoding();
    const std::string text = ratesWorkingText(bytes);
    if (steps.decoded)
        steps.decoded(text);
    RatesRun run;
    try {
        checkRates(text, references, divider, [&](size_t i, const RateResult& r) {
            if (r.text)
                run.results[i].text = r.text;
            run.results[i].tooltip = r.tooltip;
            if (steps.result)
                steps.result(i, r);
        });
    } catch (const std::exception&) {
        run.error = std::current_exception();
    }
    return run;
}

} // namespace aethrian
