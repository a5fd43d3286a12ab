#pragma once

#include "checks/skilltools.h"
#include "ui/worker.h"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QListWidget;

namespace aethrian::ui {

class PathBox;

// A pane's whole text with CR LF line ends, as the checks read it, and the reverse.
std::string paneText(const QPlainTextEdit* pane);
void setPaneText(QPlainTextEdit* pane, const std::string& crlfText);
QPlainTextEdit* makePane(const QString& objectName, const QString& accessibleName, QWidget* parent,
                         bool wrap = false);

struct PaneButton {
    QString name, caption;
};

// What a side-file page shows and calls its parts: path box, Load, a text pane, an optional Save
// button, and whatever extra buttons, progress label and result list later tools need. The names
// of parts are object names, which tests find them by; the first four must be given.
struct PanePageSpec {
    QString subject; // the page's caption, which the accessible names start with
    QString pathBox, load, pane;
    QString save{}; // empty: no Save button
    QString saveCaption = QStringLiteral("Save");
    std::vector<PaneButton> extraButtons{};
    QString progressLabel{}, progressCaption{};
    QString resultList{};
    // A skill file's pane: the first extra button sorts it by identifier and level.
    std::optional<SkillPane> skillSort{};
    // What a refusal of the empty pane names it by ("The skilldata pane (Skilldata page)").
    QString paneName{};
};

class PanePage : public QWidget {
    Q_OBJECT
  public:
    PanePage(const PanePageSpec& spec, QWidget* parent);

    PathBox* pathBox() const { return pathBox_; }
    QPlainTextEdit* pane() const { return pane_; }
    QPushButton* extraButton(const QString& name) const;
    QLabel* progressLabel() const { return progress_; }
    QListWidget* resultList() const { return results_; }
    const std::string& paneName() const { return paneName_; }

    void loadClick();
    void saveClick();
    // The skill file's sort, on a worker: the pane takes no typing until its sorted text is in.
    void sortClick();
    // What a skill tool running on a worker says, collected there: its messages and result
    // lines, and its steps in `progress` (which the page's progress label follows as a job's).
    struct SkillToolReport {
        std::vector<std::string> messages, results;
    };
    static SkillToolOutput collectingOutput(SkillToolReport& report, JobProgress& progress);
    // On the window's thread once the tool is done: the result lines into the list, then each
    // message in turn.
    void showSkillToolReport(const SkillToolReport& report);

  private:
    std::optional<SkillPane> skillSort_;
    std::string paneName_;
    PathBox* pathBox_;
    QPushButton* loadBtn_;
    QPlainTextEdit* pane_;
    QLabel* progress_ = nullptr;
    QListWidget* results_ = nullptr;
    std::vector<QPushButton*> extra_;
};

// Loads and saves a pane as every side file is: decoded by its byte-order mark, saved as UTF-16LE.
void loadPaneFile(QPlainTextEdit* pane, const std::string& path);
void savePaneToChosenFile(QWidget* parent, QPlainTextEdit* pane, const QString& filter,
                          const QString& suffix);

} // namespace aethrian::ui
