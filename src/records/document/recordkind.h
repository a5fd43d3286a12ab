#pragma once

#include "app/errors.h"

#include <string_view>

namespace aethrian {

// What a record table is: the format of the file it is read from and written to (NPC, item, pet
// or skill records), or a table the program built (a comparison's result, a client dump's view),
// which has a history but no record file. Everything that tells the kinds of record file apart
// names them by this one type; the literals below are what each writes in its lines.
enum class RecordFormat { Npc, Item, Pet, Skill, Derived };

// The literals that make a line an NPC or item record (pet data files hold item records).
// Matching is case-sensitive.
struct RecordMarks {
    std::string_view begin;      // "npc_begin"
    std::string_view end;        // "npc_end", recognised as a prefix of the remaining region
    std::string_view firstField; // "level=": where the field region starts
};

inline constexpr RecordMarks kNpcMarks{"npc_begin", "npc_end", "level="};
inline constexpr RecordMarks kItemMarks{"item_begin", "item_end", "item_type="};
inline constexpr const char* kSkillBegin = "skill_begin";
inline constexpr const char* kSkillEnd = "skill_end";

// The marks of an NPC, item or pet record line. Skill records are tokens of their own (skilltable)
// and a built table has no lines: asking for theirs is a fault of the caller.
inline const RecordMarks& marksOf(RecordFormat format) {
    switch (format) {
    case RecordFormat::Npc:
        return kNpcMarks;
    case RecordFormat::Item:
    case RecordFormat::Pet:
        return kItemMarks;
    case RecordFormat::Skill:
    case RecordFormat::Derived:
        break;
    }
    throw OperationError("this table is not kept in a record file of items or NPCs");
}

// What the editor says of a path that names no file of `format`.
inline std::string_view missingFileMessage(RecordFormat format) {
    switch (format) {
    case RecordFormat::Npc:
        return "NPCData files doesn't exists...";
    case RecordFormat::Item:
        return "ITEMData files doesn't exists...";
    case RecordFormat::Pet:
        return "PETData files doesn't exists...";
    case RecordFormat::Skill:
        return "SKILLData files doesn't exists...";
    case RecordFormat::Derived:
        break;
    }
    return "The file doesn't exist";
}

inline bool isRecordLine(std::string_view line, const RecordMarks& marks) {
    return line.find(marks.begin) != std::string_view::npos;
}

} // namespace aethrian
