// Comparison of two files at full size: the second shuffled, its rates doubled, some records
// missing, so every pairing, difference and x-rate path is taken.
#include "datagen.h"
#include "harness.h"
#include "suites.h"

#include "rates/compare.h"
#include "records/document/recorddocument.h"
#include "records/text/textfile.h"

#include <algorithm>
#include <random>
#include <sstream>
#include <vector>

namespace aethrian::bench {

namespace {

// Splits on '\n' only, so a '\r' before it stays on the line, and a final newline adds no empty
// line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Doubles the number after the first occurrence of key, up to the next tab or the end of the line;
// a line without the key is left as it is.
void doubleValue(std::string& line, const std::string& key) {
    const size_t at = line.find(key);
    if (at == std::string::npos)
        return;
    const size_t start = at + key.size();
    const size_t end = line.find('\t', start);
    // std::stod throws when the text after the key is not a number.
    const double v = std::stod(line.substr(start, end - start));
    std::ostringstream s;
    // Written back in the stream's default format of six significant digits, so 1.5 becomes 3.
    s << v * 2;
    line.replace(start, end - start, s.str());
}

void comparePair(const std::string& dir, const char* label, const CompareMember& member,
                 size_t records, const std::string& firstText, bool xRate) {
    const std::string a = writeGenerated(dir, std::string(label) + "_a.txt", firstText);
    const std::string b = writeGenerated(dir, std::string(label) + "_b.txt", secondOf(firstText));
    // The size counts the first file twice, standing for both files of the pair, and the floor is
    // both files' reads.
    const double mb = static_cast<double>(firstText.size()) * 2 / 1e6;
    const double floor = floorMs(a) + floorMs(b);
    CompareOptions options;
    options.xRate = xRate;
    printRow(std::string("compare ") + label + (xRate ? " x-rate" : ""), records, mb, measure([&] {
                 const TextLines first = RecordDocument::readText(a).lines;
                 const TextLines second = RecordDocument::readText(b).lines;
                 CompareResult result;
                 compareRecords(member, first, &second, options, result);
             }),
             floor);
}

} // namespace

// The second file of a pair: records shuffled, rates doubled, every 50th record left out.
std::string secondOf(const std::string& first) {
    std::vector<std::string> lines = splitLines(first);
    std::vector<std::string> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i % 50 == 49)
            continue;
        doubleValue(lines[i], "acquire_exp_rate=");
        doubleValue(lines[i], "acquire_sp=");
        kept.push_back(std::move(lines[i]));
    }
    // A fixed seed gives the same shuffle on each run of the same build.
    std::shuffle(kept.begin(), kept.end(), std::mt19937(7));
    std::string out;
    for (const std::string& l : kept)
        out += l + "\n";
    return out;
}

std::string skillData(size_t records) {
    std::string out;
    // Three levels per skill ID, as in the server suite: record 7 is skill 2 at level 2.
    for (size_t i = 0; i < records; ++i)
        out += "skill_begin\tskill_name=[s_skill_" + std::to_string(i) +
               "]\tskill_id=" + std::to_string(i / 3) + "\tlevel=" + std::to_string(i % 3 + 1) +
               "\toperate_type=A1\tmp_consume=" + std::to_string(i % 97) +
               "\tcast_range=400\teffect={{i_p_attack;{all};" + std::to_string(i % 50) +
               ";per}}\tskill_end\n";
    return out;
}

void runRatesSuite(const std::string& dir) {
    for (size_t records : {10000u, 20000u}) {
        // Only the npcdata pair is compared with x-rate on; the other two are compared without it.
        comparePair(dir, "npcdata", kNpcCompare, records, generateNpcData(records, 10000, 42),
                    true);
        comparePair(dir, "itemdata", kItemCompare, records, generateItemData(records, 42), false);
        comparePair(dir, "skilldata", kSkillCompare, records, skillData(records), false);
    }
}

} // namespace aethrian::bench
