#pragma once

#include "records/document/recorddocument.h"
#include "ui/models/tablemodel.h"
#include "ui/worker.h"

#include <QObject>

namespace aethrian::ui {

class ClientItemPage;
class NpcPchPage;
class PanePage;

// The pages holding the side files that the checks read, set as the window builds them.
struct SidePanes {
    NpcPchPage* npcPch = nullptr;
    PanePage* itemPch = nullptr;
    PanePage* npcpos = nullptr;
    PanePage* npcgrp = nullptr;
    PanePage* npcname = nullptr;
    ClientItemPage* weaponGrp = nullptr;
    ClientItemPage* armorGrp = nullptr;
    ClientItemPage* etcItemGrp = nullptr;
    ClientItemPage* itemName = nullptr;
    PanePage* skilldata = nullptr;
    PanePage* skillPch = nullptr;
    PanePage* skillname = nullptr;
    PanePage* skillgrp = nullptr;
};

// What the main window owns for the whole run and every page may use: the documents of the record
// files and of the tables the program builds, each with its model, the side-file panes next to
// them, and the decimal divider of the Settings page.
class Workspace : public QObject {
    Q_OBJECT
  public:
    Workspace()
        : npcModel(npc), itemModel(item), petModel(pet), skillModel(skill),
          npcCompareModel(npcCompare), itemCompareModel(itemCompare),
          skillCompareModel(skillCompare), weaponGrpModel(weaponGrp), armorGrpModel(armorGrp),
          etcItemGrpModel(etcItemGrp), itemNameModel(itemName) {
        for (TableModel* m : {&npcCompareModel, &itemCompareModel, &skillCompareModel}) {
            m->setEditable(false);
            m->setHighlightDifferences(true);
        }
        for (RecordDocument* d : {&npc, &item, &pet, &skill})
            recorder.watch(*d);
        for (RecordDocument* d : {&npc, &item, &pet, &skill, &npcCompare, &itemCompare,
                                  &skillCompare, &weaponGrp, &armorGrp, &etcItemGrp, &itemName})
            d->setDisposer(freeApart);
        for (TableModel* m : {&npcModel, &itemModel, &petModel, &skillModel})
            m->setRecorder(&recorder);
    }

    RecordDocument npc{RecordFormat::Npc};
    RecordDocument item{RecordFormat::Item};
    RecordDocument pet{RecordFormat::Pet};
    RecordDocument skill{RecordFormat::Skill};
    TableModel npcModel;
    TableModel itemModel;
    TableModel petModel;
    TableModel skillModel;
    // The comparison results.
    RecordDocument npcCompare{RecordFormat::Derived};
    RecordDocument itemCompare{RecordFormat::Derived};
    RecordDocument skillCompare{RecordFormat::Derived};
    TableModel npcCompareModel;
    TableModel itemCompareModel;
    TableModel skillCompareModel;
    // The client item dumps' Table Views.
    RecordDocument weaponGrp{RecordFormat::Derived};
    RecordDocument armorGrp{RecordFormat::Derived};
    RecordDocument etcItemGrp{RecordFormat::Derived};
    RecordDocument itemName{RecordFormat::Derived};
    TableModel weaponGrpModel;
    TableModel armorGrpModel;
    TableModel etcItemGrpModel;
    TableModel itemNameModel;
    // After the documents, so it stops following them before they go.
    RecipeRecorder recorder;
    SidePanes panes;
    char divider = ',';
};

} // namespace aethrian::ui
