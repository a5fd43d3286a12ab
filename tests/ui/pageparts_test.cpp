/*
 * Pins, for every tab page of the main window, the kind and object name of each named widget in
 * build order. The helper turns one page into a line of "Kind:name" words. The test walks every
 * QTabWidget under the window whose name starts with JvPageControl and files each page's line
 * under the page's object name. It then compares that map as a whole with a literal map. So a page
 * gained, lost or renamed fails as surely as a part moved. The fixture must already have built the
 * window.
 */
#include "uifixture.h"

#include <QTabWidget>

#include <map>

using namespace aethrian::ui;

namespace {

// A page's named widgets as "Kind:objectName" in the order of its object tree, which follows the
// order the page builds them in.
QString partsOf(const QWidget* page) {
    // Parts are kept in the order findChildren yields them, so the joined line is only stable
    // while that order follows construction order.
    QStringList parts;
    // The search is recursive and depth-first, a widget before its own children, so nested parts
    // appear too; the expected line for ClientArmorGrpPage shows TntMemo4TextView before the
    // TntMemo4 and TntMemo4Save it holds, and SettingsPageControl lists QueryPage and then its
    // parts.
    for (const QWidget* w : page->findChildren<QWidget*>()) {
        // An unnamed widget is left out rather than listed as "Kind:", so layout containers and
        // other helper widgets without names do not pin the line.
        const QString name = w->objectName();
        // Qt names some parts of its own widgets.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // className gives the full name of the most derived class that declares Q_OBJECT, with any
        // namespace; taking the text after the last colon turns a name like ns::PathBox into
        // PathBox and leaves QPushButton unchanged. A subclass without its own Q_OBJECT shows as
        // its nearest registered base.
        const QString kind = QString::fromLatin1(w->metaObject()->className()).section(':', -1);
        // Each entry is one word such as QPushButton:Loadbtn, so the single space used by the join
        // below cannot be confused with a separator inside an entry.
        parts << kind + ':' + name;
    }
    // A page with no named widgets gives an empty string, which the caller uses to leave that page
    // out of the map altogether.
    return parts.join(' ');
}

} // namespace

// Tests and recorded sessions find a page's parts by these names. A page told its names in the
// wrong places still looks right, so each page's parts are pinned by kind and order: two names
// swapped, dropped or given to another kind of part show here.
TEST_F(WindowTest, EveryPageGivesItsPartsTheirObjectNames) {
    // One key per page object name, with the whole line compared as text, spacing included. The
    // same part name may appear on several pages, as ScrollLeftButton does, because only the kind
    // and order within each page are checked.
    const std::map<std::string, std::string> expected = {
        {"AIobjEditorPage", "QPushButton:JvMultilineButton7 LogList:ListBox6 QMenu:ListBox6Menu "
                            "PathBox:Edit38 QLabel:Label34 QPushButton:JvMultilineButton2 "
                            "QPushButton:JvMultilineButton6 QPlainTextEdit:TntMemo10"},
        {"ClientArmorGrpPage",
         "PathBox:Edit45 QPushButton:Button9 QWidget:TntMemo4TextView QPlainTextEdit:TntMemo4 "
         "QPushButton:TntMemo4Save QWidget:JvStringGrid8TableView TableView:JvStringGrid8 "
         "QTableView:JvStringGrid8Frozen QToolButton:ScrollLeftButton "
         "QToolButton:ScrollRightButton"},
        {"ClientEtcItemGrpPage",
         "PathBox:Edit46 QPushButton:Button10 QWidget:TntMemo5TextView QPlainTextEdit:TntMemo5 "
         "QPushButton:TntMemo5Save QWidget:JvStringGrid7TableView TableView:JvStringGrid7 "
         "QTableView:JvStringGrid7Frozen QToolButton:ScrollLeftButton "
         "QToolButton:ScrollRightButton"},
        {"ClientSkillgrpPage", "PathBox:Edit54 QPushButton:Button27 QLabel:Label51 "
                               "QListWidget:ListBox11 QPlainTextEdit:TntMemo14"},
        {"ClientSkillnamePage",
         "PathBox:Edit53 QPushButton:Button26 QPushButton:Button28 QPushButton:Button29 "
         "QLabel:Label49 QListWidget:ListBox10 QPlainTextEdit:TntMemo13"},
        {"ClientWeaponGrpPage",
         "PathBox:Edit44 QPushButton:Button8 QWidget:TntMemo3TextView QPlainTextEdit:TntMemo3 "
         "QPushButton:TntMemo3Save QWidget:JvStringGrid9TableView TableView:JvStringGrid9 "
         "QTableView:JvStringGrid9Frozen QToolButton:ScrollLeftButton "
         "QToolButton:ScrollRightButton"},
        {"ClientitemnamePage",
         "PathBox:Edit47 QPushButton:Button11 QWidget:TntMemo6TextView QPlainTextEdit:TntMemo6 "
         "QPushButton:TntMemo6Save QWidget:JvStringGrid10TableView TableView:JvStringGrid10 "
         "QTableView:JvStringGrid10Frozen QToolButton:ScrollLeftButton "
         "QToolButton:ScrollRightButton"},
        {"ClientnpcgrpPage",
         "PathBox:Edit49 QPushButton:Button18 QPushButton:Button19 QPlainTextEdit:TntMemo8"},
        {"ClientnpcnamePage",
         "PathBox:Edit50 QPushButton:Button20 QPushButton:Button21 QPlainTextEdit:TntMemo9"},
        {"ITEMDataComparePage",
         "PathBox:Edit37 PathBox:Edit36 QLabel:Label31 QLabel:Label30 QPushButton:ITEMcomp "
         "QPushButton:JvMultilineButton5 QCheckBox:CheckBox4 QCheckBox:CheckBox5 "
         "QLabel:JvStringGrid4Status QListWidget:ListBox5 TableView:JvStringGrid4 "
         "QTableView:JvStringGrid4Frozen QLabel:JvStringGrid4Summary"},
        {"ITEMDataEditorPage",
         "ElidedLabel:Label28 QPushButton:JvStringGrid3Undo QPushButton:JvStringGrid3Redo "
         "QPushButton:JvStringGrid3Save QPushButton:SaveITEMbtn LogList:Listbox3 "
         "QMenu:Listbox3Menu PathBox:Edit35 QLabel:Label25 QPushButton:Load2BTN "
         "QPushButton:JvMultilineButton3 TableView:JvStringGrid3 QTableView:JvStringGrid3Frozen "
         "FilterBar:JvStringGrid3Filter QComboBox:JvStringGrid3FilterColumn0 "
         "QComboBox:JvStringGrid3FilterTest0 QLineEdit:JvStringGrid3FilterText0 "
         "QLineEdit:JvStringGrid3FilterUpTo0 QToolButton:JvStringGrid3FilterRemove0 "
         "QToolButton:JvStringGrid3FilterAdd QCheckBox:JvStringGrid3FilterIgnoreCase "
         "QLineEdit:JvStringGrid3FilterConditions QToolButton:JvStringGrid3FilterValues "
         "QLabel:JvStringGrid3FilterCount QToolButton:JvStringGrid3FilterClose"},
        {"ItempchPage",
         "PathBox:Edit43 QPushButton:Button5 QPushButton:Button6 QPlainTextEdit:TntMemo2"},
        {"NPCDataCheckerPage",
         "PathBox:Edit16 QPushButton:Button1 QLineEdit:Edit1 QLineEdit:Edit2 QLineEdit:Edit5 "
         "QLineEdit:Edit4 QLineEdit:Edit3 QLineEdit:Edit10 QLineEdit:Edit9 QLineEdit:Edit6 "
         "QLineEdit:Edit8 QLineEdit:Edit7 QLineEdit:Edit15 QLineEdit:Edit14 QLineEdit:Edit11 "
         "QLineEdit:Edit13 QLineEdit:Edit12 QLineEdit:Edit17 QLineEdit:Edit18 QLineEdit:Edit21 "
         "QLineEdit:Edit20 QLineEdit:Edit19 QLineEdit:Edit26 QLineEdit:Edit25 QLineEdit:Edit22 "
         "QLineEdit:Edit24 QLineEdit:Edit23 QLineEdit:Edit31 QLineEdit:Edit30 QLineEdit:Edit27 "
         "QLineEdit:Edit29 QLineEdit:Edit28 QPlainTextEdit:Memo1"},
        {"NPCDataComparePage",
         "PathBox:Edit33 PathBox:Edit34 QLabel:Label19 QLabel:Label20 QPushButton:compBTN "
         "QPushButton:JvMultilineButton1 QCheckBox:CheckBox1 QCheckBox:CheckBox2 "
         "QCheckBox:CheckBox3 QPushButton:JvStringGrid2RatesByLevel QLabel:JvStringGrid2Status "
         "QListWidget:ListBox2 "
         "TableView:JvStringGrid2 QTableView:JvStringGrid2Frozen QLabel:JvStringGrid2Summary"},
        {"NPCDataEditorPage",
         "ElidedLabel:Label24 QPushButton:JvStringGrid1Undo QPushButton:JvStringGrid1Redo "
         "QPushButton:JvStringGrid1Save QPushButton:saveBTN LogList:ListBox1 QMenu:ListBox1Menu "
         "PathBox:Edit32 QLabel:Label23 QPushButton:Loadbtn QPushButton:JvMultilineButton4 "
         "TableView:JvStringGrid1 QTableView:JvStringGrid1Frozen FilterBar:JvStringGrid1Filter "
         "QComboBox:JvStringGrid1FilterColumn0 QComboBox:JvStringGrid1FilterTest0 "
         "QLineEdit:JvStringGrid1FilterText0 QLineEdit:JvStringGrid1FilterUpTo0 "
         "QToolButton:JvStringGrid1FilterRemove0 QToolButton:JvStringGrid1FilterAdd "
         "QCheckBox:JvStringGrid1FilterIgnoreCase QLineEdit:JvStringGrid1FilterConditions "
         "QToolButton:JvStringGrid1FilterValues "
         "QLabel:JvStringGrid1FilterCount "
         "QToolButton:JvStringGrid1FilterClose"},
        {"NpcpchPage", "PathBox:Edit42 QPushButton:Button4 QPushButton:Button7 "
                       "QPlainTextEdit:TntMemo1 QPlainTextEdit:TntMemo15 QToolButton:SpeedButton1 "
                       "QToolButton:SpeedButton2 LogList:JvListBox2 QMenu:JvListBox2Menu"},
        {"NpcposPage",
         "PathBox:Edit48 QPushButton:Button16 QPushButton:Button17 QPlainTextEdit:TntMemo7"},
        {"PetDataPage",
         "PathBox:Edit55 QPushButton:Button31 QPushButton:Button30 QTabWidget:JvPetTab "
         "QWidget:Pet1 TableView:JvPetGrid1 QTableView:JvPetGrid1Frozen FilterBar:JvPetGrid1Filter "
         "QComboBox:JvPetGrid1FilterColumn0 QComboBox:JvPetGrid1FilterTest0 "
         "QLineEdit:JvPetGrid1FilterText0 QLineEdit:JvPetGrid1FilterUpTo0 "
         "QToolButton:JvPetGrid1FilterRemove0 QToolButton:JvPetGrid1FilterAdd "
         "QCheckBox:JvPetGrid1FilterIgnoreCase QLineEdit:JvPetGrid1FilterConditions "
         "QToolButton:JvPetGrid1FilterValues "
         "QLabel:JvPetGrid1FilterCount "
         "QToolButton:JvPetGrid1FilterClose QWidget:Generator QToolButton:ScrollLeftButton "
         "QToolButton:ScrollRightButton"},
        {"SKILLDataComparePage",
         "PathBox:Edit40 PathBox:Edit39 QLabel:Label40 QLabel:Label39 "
         "QPushButton:JvMultilineButton8 QPushButton:JvMultilineButton9 "
         "QCheckBox:CheckBox6 QCheckBox:CheckBox7 QLabel:JvStringGrid5Status QListWidget:ListBox8 "
         "TableView:JvStringGrid5 QTableView:JvStringGrid5Frozen QLabel:JvStringGrid5Summary"},
        {"SKILLDataEditorPage",
         "ElidedLabel:Label43 QPushButton:JvStringGrid6Undo QPushButton:JvStringGrid6Redo "
         "QPushButton:JvStringGrid6Save QPushButton:JvMultilineButton10 LogList:JvListBox1 "
         "QMenu:JvListBox1Menu PathBox:Edit41 QLabel:Label45 QPushButton:JvMultilineButton11 "
         "QPushButton:JvMultilineButton12 TableView:JvStringGrid6 QTableView:JvStringGrid6Frozen "
         "FilterBar:JvStringGrid6Filter QComboBox:JvStringGrid6FilterColumn0 "
         "QComboBox:JvStringGrid6FilterTest0 QLineEdit:JvStringGrid6FilterText0 "
         "QLineEdit:JvStringGrid6FilterUpTo0 QToolButton:JvStringGrid6FilterRemove0 "
         "QToolButton:JvStringGrid6FilterAdd QCheckBox:JvStringGrid6FilterIgnoreCase "
         "QLineEdit:JvStringGrid6FilterConditions QToolButton:JvStringGrid6FilterValues "
         "QLabel:JvStringGrid6FilterCount QToolButton:JvStringGrid6FilterClose"},
        {"SettingsPageControl",
         "QueryPage:QueryPage QTableView:QueryResults QPushButton:QueryRun QPushButton:QueryHalt "
         "QToolButton:QueryExamples QMenu:QueryExamplesMenu QComboBox:QueryHistory "
         "SqlEdit:QuerySql QLabel:QueryStatus "
         "CheckEverythingPage:CheckeverythingPage QPushButton:CheckEverythingRun "
         "QPushButton:CheckEverythingHalt QLabel:CheckEverythingCounts "
         "QComboBox:CheckEverythingFilter QTableView:CheckEverythingResults "
         "SettingsPage:SettingsandInfoPage QLineEdit:divid "
         "QPushButton:LoadSettings QPushButton:SaveSettings QPushButton:OpenServerFolder "
         "QPushButton:ForgetRecentFiles QGroupBox:InfoPanel QLabel:InfoTitle QLabel:InfoText "
         "QLabel:InfoVersion QToolButton:ScrollLeftButton QToolButton:ScrollRightButton"},
        {"SkilldataPage", "PathBox:Edit51 QPushButton:Button22 QPushButton:Button24 "
                          "QPushButton:Button23 QLabel:Label48 QPlainTextEdit:TntMemo11"},
        {"SkillpchPage", "PathBox:Edit52 QPushButton:Button25 QLabel:Label50 QListWidget:ListBox9 "
                         "QPlainTextEdit:TntMemo12"},
    };
    // On failure, gtest prints both maps whole, so the differing page and its full line show side
    // by side.
    std::map<std::string, std::string> actual; // printable when they differ
    // Searched from the window itself, so every page control found at any depth is read. A page
    // whose own name starts with JvPageControl is skipped, so that a nested page control is not
    // filed as a page.
    for (QTabWidget* control : window->findChildren<QTabWidget*>())
        if (control->objectName().startsWith(QLatin1String("JvPageControl")))
            for (int i = 0; i < control->count(); ++i)
                if (QWidget* page = control->widget(i);
                    !page->objectName().startsWith(QLatin1String("JvPageControl")))
                    if (const QString parts = partsOf(page); !parts.isEmpty())
                        actual[page->objectName().toStdString()] = parts.toStdString();
    // Equality of the two maps needs the same set of pages as well as the same lines: a missing
    // page, an unexpected page, or a page whose named parts all vanished, since such a page never
    // enters the map, all fail here.
    EXPECT_EQ(actual, expected);
}
