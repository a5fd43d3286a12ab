/*
 * Loads a server folder's database files for the SQL tables. It reads every file the search finds
 * in parallel: the four record kinds become tables through the record document's reader, and any
 * other kind is kept as decoded text. Each read's result or error goes in the slot of its file's
 * index. The results are then rethrown or gathered into the returned server in that same order.
 */
#include "lint/serverquery.h"

#include "app/errors.h"
#include "app/parallel.h"
#include "lint/lint.h"
#include "records/document/recorddocument.h"
#include "records/text/textdecode.h"
#include "records/text/textfile.h"

#include <exception>

namespace aethrian {

LoadedServer loadServerFolder(const std::string& dir, Progress* progress) {
    ServerSearch search = searchServerFolder(dir, databaseFileKinds());
    if (search.files.empty())
        throw ExpectedProblem("No server file in " + dir + " (npcdata.txt, itemdata.txt...)");
    LoadedServer out;
    out.refused = std::move(search.refused);
    // Copied into a vector so that each parallel job can reach its file by index.
    const std::vector<std::pair<std::string, std::string>> files(search.files.begin(),
                                                                 search.files.end());
    // One slot per file, written only by that file's job, so the jobs share no slot; an empty
    // record slot later marks a side file.
    std::vector<std::optional<LoadedRecords>> records(files.size());
    std::vector<std::string> texts(files.size());
    std::vector<std::exception_ptr> errors(files.size());
    size_t read = 0;
    parallelFor(
        files.size(),
        [&](size_t i) {
            const auto& [kind, path] = files[i];
            try {
                if (kind == "npcdata" || kind == "itemdata" || kind == "petdata" ||
                    kind == "skilldata") {
                    const RecordFormat format = kind == "npcdata"    ? RecordFormat::Npc
                                                : kind == "itemdata" ? RecordFormat::Item
                                                : kind == "petdata"  ? RecordFormat::Pet
                                                                     : RecordFormat::Skill;
                    records[i] = RecordDocument::read(format, path);
                } else {
                    texts[i] = decodeText(readFileBytes(path)).text;
                }
            } catch (...) {
                // Kept rather than thrown, so that the failure can be rethrown after the reads by
                // file order.
                errors[i] = std::current_exception();
            }
        },
        [&] {
            if (progress)
                progress->update(++read, files.size());
        });
    // The first failure by file order, as one reader going through them would meet it.
    for (size_t i = 0; i < files.size(); ++i)
        if (errors[i])
            std::rethrow_exception(errors[i]);
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& [kind, path] = files[i];
        // Side files keep their decoded text under their kind.
        if (!records[i]) {
            out.tables.texts[kind] = TextSource{path, std::move(texts[i])};
            continue;
        }
        // Each table sits on the heap behind a unique_ptr, so the pointer the source keeps stays
        // valid as `owned` grows.
        out.owned.push_back(std::make_unique<Table>(std::move(records[i]->table)));
        *recordTableSourceOf(out.tables, kind) =
            RecordTableSource{out.owned.back().get(), path, std::move(records[i]->report.rowLines)};
    }
    return out;
}

} // namespace aethrian
