#pragma once

#include "editing/adddrop.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QLineEdit;
class QWidget;

namespace aethrian::ui {

class TablePage;
class Workspace;

// "Add drop to:" (`TForm3`): a new drop group for many NPCs or the selected one; not modal. Its
// twin for the spoil list ("Add spoil to:", `AddSpoilDialog`) has the same boxes, filters,
// formulas and draw, and puts a flat entry into the spoil list instead of a new group.
class AddDropDialog : public QDialog {
    Q_OBJECT
  public:
    AddDropDialog(Workspace* workspace, TablePage* npcPage, QWidget* parent, bool spoil = false);
    void Button1Click();
    void Button2Click();
    void Button3Click();
    AddDropSettings settings() const;
    // Says which column and records each button would reach, as the filter and the selection
    // are now.
    void showScope();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* box(const char* name) const;
    QHash<QString, QLineEdit*> boxes_;
    QLabel* scope_;

    Workspace* workspace_;
    TablePage* npcPage_;
    bool spoil_;
};

} // namespace aethrian::ui
