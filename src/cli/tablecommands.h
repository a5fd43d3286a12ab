#pragma once

#include "app/log.h"
#include "records/document/recorddocument.h"
#include "records/document/recordkind.h"
#include "records/document/tableio.h"
#include "records/table/table.h"
#include "records/text/textfile.h"

#include <functional>
#include <string>

namespace aethrian::cli {

class Args;
struct Context;
// npc, item or pet; anything else is the usage problem of the running command.
RecordFormat recordFormatByName(const std::string& name, const Context& ctx);
// The --kind of a command that edits any record file: npc (the default), item, pet or skill;
// another word is the usage problem.
RecordFormat editedFormat(const Args& args, const Context& ctx);
// Saves the document's table to `out` as "Save as" does, atomically. The lines of the opened file
// that are not records (comments, blank lines) could not be written, so a note on stderr says so.
void saveDocumentAs(Context& ctx, RecordDocument& document, const std::string& out);
// What every command that changes one record file does: opens FILE (the first argument) as
// `format`, lets `plan` make the edit from its table (reading its own options, such as the column
// and --where, in the order it checks them; its log lines go to standard output), applies the edit
// and saves the document to `out`.
int changeRecordFile(Context& ctx, const Args& args, RecordFormat format, const std::string& out,
                     const std::function<TableEdit(const Table& table, Log& log)>& plan);
// The note that `otherLines` lines of `opened` are not records and `out` goes without them; ""
// for none.
std::string otherLinesNote(size_t otherLines, const std::string& opened, const std::string& out);

// Log lines printed as they are written, so the lines before an error stay printed.
CallbackLog printLog(Context& ctx);
// A side file with the lines its pane would hold; one that cannot be read is an expected problem
// here.
SideText readSideFile(const std::string& path);

} // namespace aethrian::cli
