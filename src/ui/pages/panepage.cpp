/*
 * Provides helpers for pages built around a plain-text pane, plus PanePage, a page assembled from
 * a PanePageSpec. The helpers turn the editor's text into the CR LF form used by files and checks
 * and back, make panes, load a file into a pane and save a pane to a chosen file. PanePage always
 * has a path box, a Load button and a pane; extra buttons, Save, a progress label and a result
 * list appear only when the spec names them. When the spec carries a skill sort and at least one
 * extra button, the first extra button sorts the pane's lines in a background job.
 */
#include "ui/pages/panepage.h"

#include "records/text/textfile.h"
#include "ui/messages.h"
#include "ui/panelimits.h"
#include "ui/widgets/named.h"
#include "ui/widgets/pathbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include <memory>

namespace aethrian::ui {

std::string paneText(const QPlainTextEdit* pane) {
    // The raw text keeps every character (the plain-text form turns non-breaking spaces into
    // spaces); the editor separates its lines by U+2029, files and checks use CR LF.
    QString raw = pane->document()->toRawText();
    raw.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    return raw.toStdString();
}

// Drops each CR directly followed by LF, so "a\r\nb" becomes "a\nb"; a lone CR, as in "a\rb", is
// kept.
void setPaneText(QPlainTextEdit* pane, const std::string& crlfText) {
    std::string lf;
    lf.reserve(crlfText.size());
    for (size_t i = 0; i < crlfText.size(); ++i) {
        if (crlfText[i] == '\r' && i + 1 < crlfText.size() && crlfText[i + 1] == '\n')
            continue;
        lf += crlfText[i];
    }
    // The string is read as UTF-8.
    pane->setPlainText(QString::fromUtf8(lf));
}

QPlainTextEdit* makePane(const QString& objectName, const QString& accessibleName, QWidget* parent,
                         bool wrap) {
    auto* pane = withAccessibleName(new QPlainTextEdit(parent), accessibleName);
    pane->setObjectName(objectName);
    // A wrapping pane never needs a horizontal bar; an unwrapped one always shows it, and both
    // always show the vertical bar.
    pane->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    pane->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return pane;
}

void loadPaneFile(QPlainTextEdit* pane, const std::string& path) {
    // Throws "Cannot open file ..." or the limit a pane shows, and leaves the pane as it was.
    setPaneText(pane, readFileForPane(path));
}

void savePaneToChosenFile(QWidget* parent, QPlainTextEdit* pane, const QString& filter,
                          const QString& suffix) {
    const QString file = chooseFile(parent, {true, filter, suffix});
    // An empty name from the chooser ends the save without writing anything.
    if (file.isEmpty())
        return;
    writePaneFile(file.toStdString(), paneText(pane));
}

PanePage::PanePage(const PanePageSpec& spec, QWidget* parent)
    : QWidget(parent), skillSort_(spec.skillSort), paneName_(spec.paneName.toStdString()) {
    pathBox_ = new PathBox(spec.pathBox, spec.subject + QStringLiteral(" file"), this);
    loadBtn_ = new QPushButton(QStringLiteral("Load"), this);
    loadBtn_->setObjectName(spec.load);
    auto* bar = new QHBoxLayout;
    bar->addWidget(pathBox_, 1);
    bar->addWidget(loadBtn_);
    // Extra buttons are added in spec order and kept in extra_, where extraButton finds them by
    // object name and the sort, when present, takes the first.
    for (const PaneButton& b : spec.extraButtons) {
        auto* btn = new QPushButton(b.caption, this);
        btn->setObjectName(b.name);
        bar->addWidget(btn);
        extra_.push_back(btn);
    }
    // A Save button is made only when the spec names one.
    if (!spec.save.isEmpty()) {
        auto* save = new QPushButton(spec.saveCaption, this);
        save->setObjectName(spec.save);
        bar->addWidget(save);
        connect(save, &QPushButton::clicked, this, &PanePage::saveClick);
    }
    if (!spec.progressLabel.isEmpty()) {
        progress_ = new QLabel(spec.progressCaption, this);
        progress_->setObjectName(spec.progressLabel);
        bar->addWidget(progress_);
    }
    pane_ = makePane(spec.pane, spec.subject + QStringLiteral(" text"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    // With a result list the pane and list share a splitter at 3:1; without one the pane fills the
    // page below the bar.
    if (!spec.resultList.isEmpty()) {
        results_ =
            withAccessibleName(new QListWidget(this), spec.subject + QStringLiteral(" results"));
        results_->setObjectName(spec.resultList);
        auto* split = new QSplitter(Qt::Vertical, this);
        split->addWidget(pane_);
        split->addWidget(results_);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 1);
        layout->addWidget(split, 1);
    } else {
        layout->addWidget(pane_, 1);
    }
    connect(loadBtn_, &QPushButton::clicked, this, &PanePage::loadClick);
    connect(pathBox_, &PathBox::fileDropped, this, &PanePage::loadClick);
    connect(pathBox_, &PathBox::loadRequested, this, &PanePage::loadClick);
    // Both a sort and an extra button are needed; otherwise no button sorts.
    if (skillSort_ && !extra_.empty())
        connect(extra_.front(), &QPushButton::clicked, this, &PanePage::sortClick);
}

// Returns nullptr when no extra button has that object name.
QPushButton* PanePage::extraButton(const QString& name) const {
    for (QPushButton* b : extra_)
        if (b->objectName() == name)
            return b;
    return nullptr;
}

void PanePage::loadClick() {
    runGuarded(this, [this] { loadPaneFile(pane_, pathBox_->usePath()); });
}

void PanePage::saveClick() {
    runGuarded(this,
               [this] { savePaneToChosenFile(this, pane_, kTextFilter, QStringLiteral("txt")); });
}

// Messages and results are appended to the report and progress is passed to the job's progress;
// the fourth member is left empty. The callbacks hold references, so report and progress must
// outlive the returned output.
SkillToolOutput PanePage::collectingOutput(SkillToolReport& report, JobProgress& progress) {
    return {[&report](const std::string& m) { report.messages.push_back(m); },
            [&report](const std::string& r) { report.results.push_back(r); },
            [&progress](size_t k, size_t m) { progress.update(k, m); },
            {}};
}

// Results are added only when a result list exists; each message is shown on its own, in report
// order.
void PanePage::showSkillToolReport(const SkillToolReport& report) {
    if (results_)
        for (const std::string& r : report.results)
            results_->addItem(QString::fromUtf8(r));
    for (const std::string& m : report.messages)
        showMessage(this, QString::fromUtf8(m));
}

// The running-job check comes first, before the pane is made read-only. The pane's text is copied
// into a shared const string and the sort setting is copied, so the job works on a snapshot and
// never touches the widget.
void PanePage::sortClick() {
    runGuarded(this, [this] {
        jobs().refuseIfRunning(this);
        auto text = std::make_shared<const std::string>(paneText(pane_));
        const SkillPane pane = *skillSort_;
        struct Sorted {
            std::string text;
            SkillToolReport report;
        };
        // Typing meanwhile would be lost under the sorted text.
        pane_->setReadOnly(true);
        // Both the success and the failure callbacks call this, so the pane becomes editable again
        // however the job ends.
        const auto typable = [this] { pane_->setReadOnly(false); };
        jobs().run<Sorted>(
            {.what = QStringLiteral("Sorting the %1 pane").arg(QString::fromStdString(paneName_)),
             .owner = this,
             .parent = this,
             .look = {.label = progress_, .counted = true}},
            [text, pane, name = paneName_](JobProgress& progress) {
                Sorted sorted;
                SkillToolOutput out = collectingOutput(sorted.report, progress);
                // The sort reports its duplicates as messages.
                out.result = [](const std::string&) {};
                // Every sorted line gets CR LF, the last one included: lines "x" and "y" give
                // "x\r\ny\r\n", which setPaneText later turns into LF breaks.
                for (const std::string& line : sortSkillLines(paneLines(*text), pane, out, name))
                    sorted.text.append(line).append("\r\n");
                return sorted;
            },
            [this, typable](Sorted sorted) {
                typable();
                // The pane is made editable before its text is replaced by the sorted text.
                setPaneText(pane_, sorted.text);
                showSkillToolReport(sorted.report);
            },
            [typable](std::exception_ptr error) {
                typable();
                // The job's error is passed on only after the pane is typable again.
                std::rethrow_exception(error);
            });
    });
}

} // namespace aethrian::ui
