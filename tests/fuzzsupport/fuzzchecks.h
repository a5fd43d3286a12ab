#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace aethrian::fuzz {

// Each check runs one family of readers on arbitrary bytes and aborts (through the sanitizers or
// a failed invariant) on a fault. The fuzz targets and the replay tests share them.
void checkDecode(const std::uint8_t* data, size_t size);
void checkTable(const std::uint8_t* data, size_t size);
void checkDropList(const std::uint8_t* data, size_t size);
void checkCompare(const std::uint8_t* data, size_t size);
void checkSideFiles(const std::uint8_t* data,
                    size_t size); // PCH, npcpos, grp, name and skill lines
void checkDumpExport(const std::uint8_t* data, size_t size); // client dump loader and PHP export
void checkCli(const std::uint8_t* data, size_t size); // a whole command line on the bytes as a file
// The record merge and diff on the two halves A and B: merge(A,A,A)=A, merge(A,A,B)=B,
// merge(A,B,A)=B and merge(A,B,B)=B without conflicts, and no difference between A and itself.
void checkMerge(const std::uint8_t* data, size_t size);
// The condition language on the bytes as a text: what reads prints and reads back the same, and
// evaluates without fault; what does not read places its error inside the text.
void checkConditions(const std::uint8_t* data, size_t size);

// The recipe reader: a recipe reads, or every mistake it reports stands at a line and column
// inside the text; nothing else escapes.
void checkRecipe(const std::uint8_t* data, size_t size);
// The lint configuration reader: it reads, or its error names a line and column inside the text.
void checkLintConfig(const std::uint8_t* data, size_t size);

// The writer of a recipe's result on a record file (the first byte picks NPC or skill records;
// the last quarter of the bytes says which cells change to what): every line no change touched
// keeps its bytes, every line its line end, the file its encoding and number of lines, and a load
// reads each changed cell as the table holds it or as a save writes it; or the change is refused.
void checkRewrite(const std::uint8_t* data, size_t size);

struct Target {
    const char* name;
    void (*check)(const std::uint8_t*, size_t);
};
const std::vector<Target>& targets();

} // namespace aethrian::fuzz
