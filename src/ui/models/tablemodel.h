#pragma once

#include "recipes/reciperecorder.h"
#include "records/document/recorddocument.h"

#include <QAbstractTableModel>

#include <vector>

namespace aethrian::ui {

// Qt view of a document's table. Row 0 of the table is the view's horizontal header; view row r is
// table row r + 1. Nothing is stored per cell: data() converts only the cell asked for. The model
// keeps no history: a typed cell goes to the document as one edit, and every change the document
// makes is announced to the views as the document tells of it.
class TableModel : public QAbstractTableModel, private DocumentObserver {
    Q_OBJECT
  public:
    explicit TableModel(RecordDocument& document, QObject* parent = nullptr);
    ~TableModel() override;

    // True for a cell of a comparison that holds two differing values.
    static constexpr int DifferenceRole = Qt::UserRole + 1;

    void setEditable(bool editable) { editable_ = editable; }
    // False while a load replaces the table or a job (a save, a preview) reads it.
    bool editable() const { return editable_ && !document_.held(); }
    // Comparison results: differing cells and marked rows get their own background.
    void setHighlightDifferences(bool on) { highlight_ = on; }
    // Which cells of a comparison differ, by grid row and column, as the comparison found them: an
    // x-rate cell shows a ratio instead of both values, so its text cannot tell.
    void setDifferingCells(std::vector<std::vector<bool>> cells) { differing_ = std::move(cells); }
    bool isDifference(int row, int column) const;
    // A recipe's preview: these cells get the comparison's background until it is called with
    // none.
    void showPlannedCells(const std::vector<CellChange>& cells);

    RecordDocument& document() { return document_; }
    // Applies an edit the recipe recorder records as `step` while it records (without a
    // recorder, a plain apply).
    void apply(TableEdit edit, RecipeStep step);
    void setRecorder(RecipeRecorder* recorder) { recorder_ = recorder; }
    const RecordDocument& document() const { return document_; }
    const Table& table() const { return document_.table(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  signals:
    // The document's modified state, or what can be undone or redone, may have changed.
    void modifiedChanged();

  private:
    // The document's changes, announced to the views: a reset for a new table or a new row order,
    // an insertion or removal for appended rows, and one dataChanged over the changed cells once
    // they hold their new texts.
    void tableAboutToBeReplaced() override { beginResetModel(); }
    void tableReplaced() override { endResetModel(); }
    void editAboutToRun(const TableEdit& edit, bool back) override;
    void editRan(const TableEdit& edit, bool back) override;
    void historyChanged() override { emit modifiedChanged(); }
    void announceCells(const TableEdit& edit);

    RecordDocument& document_;
    bool editable_ = true;
    RecipeRecorder* recorder_ = nullptr;
    bool highlight_ = false;
    std::vector<std::vector<bool>> differing_;
};

} // namespace aethrian::ui
