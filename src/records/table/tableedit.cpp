/*
 * Carries out and reverses TableEdit records and keeps the bounded undo history. applyEdit runs an
 * edit's parts in a fixed order: append, reorder, cells, then drop from the end. revertEdit runs
 * the opposite steps in reverse, so each undoes exactly what the other did. UndoStack stores edits
 * that were already applied and calls revertEdit or applyEdit as its position moves, tracking the
 * clean point through trimming and dropped redo.
 */
#include "records/table/tableedit.h"

namespace aethrian {

namespace {

std::vector<size_t> inverse(const std::vector<size_t>& order) {
    std::vector<size_t> inv(order.size());
    // order maps each new row to its old row, so the inverse maps old to new: order {2,0,1}
    // inverts to {1,2,0}, and permuting by it puts every row back.
    for (size_t i = 0; i < order.size(); ++i)
        inv[order[i]] = i;
    return inv;
}

} // namespace

void applyEdit(Table& table, const TableEdit& edit) {
    for (const auto& row : edit.appended)
        table.appendRow(row);
    if (!edit.order.empty())
        table.permuteRows(edit.order);
    for (const auto& c : edit.cells)
        table.setCell(c.row, c.col, c.after);
    for (size_t i = 0; i < edit.removed.size(); ++i)
        table.removeLastRow();
}

void revertEdit(Table& table, const TableEdit& edit) {
    // Removed rows come back first, so the row count matches the one the order was built for.
    for (const auto& row : edit.removed)
        table.appendRow(row);
    for (auto it = edit.cells.rbegin(); it != edit.cells.rend(); ++it)
        table.setCell(it->row, it->col, it->before);
    if (!edit.order.empty())
        table.permuteRows(inverse(edit.order));
    for (size_t i = 0; i < edit.appended.size(); ++i)
        table.removeLastRow();
}

void UndoStack::push(TableEdit edit) {
    if (edit.empty())
        return;
    // A clean point above the position lay on the redo side erased below, so it can no longer be
    // reached.
    if (clean_ != kNever && clean_ > position_)
        clean_ = kNever; // the redo side it stood on is dropped
    edits_.erase(edits_.begin() + static_cast<long>(position_), edits_.end());
    edits_.push_back(std::move(edit));
    if (edits_.size() > capacity_) {
        edits_.pop_front();
        if (clean_ != kNever)
            clean_ = clean_ == 0 ? kNever : clean_ - 1;
    }
    position_ = edits_.size();
}

const TableEdit* UndoStack::undo(Table& table) {
    if (!canUndo())
        return nullptr;
    const TableEdit& edit = edits_[--position_];
    revertEdit(table, edit);
    return &edit;
}

const TableEdit* UndoStack::redo(Table& table) {
    if (!canRedo())
        return nullptr;
    const TableEdit& edit = edits_[position_++];
    applyEdit(table, edit);
    return &edit;
}

void UndoStack::clear() {
    edits_.clear();
    position_ = 0;
    clean_ = 0;
}

} // namespace aethrian
