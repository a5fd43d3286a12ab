/*
 * Shows a page's log as list lines, and each line can carry the record it is about in its item
 * data. A line carries either the table and row, or a name and ID, or nothing, in which case
 * placeOf reads the record from the line's words. The context menu and Enter pass a line's place
 * to the locator callback, which decides whether the record can be found and goes there. The
 * surrounding group box's title is recounted whenever the model gains, loses or resets rows.
 * LogListSink gathers lines and their places, then hands them to appendLines in one batch.
 */
#include "ui/widgets/loglist.h"

#include "app/numbers.h"
#include "records/text/textfile.h"
#include "ui/messages.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>

namespace aethrian::ui {

namespace {

// Where a line keeps the record it is about (the table by address, as the core names it).
constexpr int kTableRole = Qt::UserRole + 1;
constexpr int kRowRole = Qt::UserRole + 2;
constexpr int kNameRole = Qt::UserRole + 3;
constexpr int kIdRole = Qt::UserRole + 4;

} // namespace

QString countedCaption(const QString& caption, int count) {
    return count == 0
               ? caption
               : QStringLiteral("%1 (%2)").arg(caption, QString::fromStdString(withThousands(
                                                            static_cast<std::uint64_t>(count))));
}

LogList::LogList(const QString& objectName, const QString& accessibleName, QWidget* parent)
    : QListWidget(parent) {
    setObjectName(objectName);
    setAccessibleName(accessibleName);
    setFrameShape(QFrame::NoFrame);
    // The list area is painted in the base colour: make that the button face.
    QPalette face = palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    setPalette(face);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setUniformItemSizes(true);
    // Several lines can be selected for Copy; adding a line still selects the last one alone.
    setSelectionMode(QAbstractItemView::ExtendedSelection);

    menu_ = new QMenu(this);
    menu_->setObjectName(objectName + QStringLiteral("Menu"));
    // Each action's object name is the list's object name followed by its own, so Copy on a list
    // named X is XCopy.
    const auto add = [this, &objectName](const QString& name, const QString& caption, auto fn) {
        QAction* a = menu_->addAction(caption);
        a->setObjectName(objectName + name);
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    QAction* copy = add(QStringLiteral("Copy"), QStringLiteral("Copy"),
                        [this] { QGuiApplication::clipboard()->setText(selectedText()); });
    copy->setShortcut(QKeySequence::Copy);
    // WidgetShortcut limits Ctrl+C to this list while it has focus; addAction lets the shortcut
    // work while the menu is closed.
    copy->setShortcutContext(Qt::WidgetShortcut);
    addAction(copy);
    add(QStringLiteral("CopyAll"), QStringLiteral("Copy all"),
        [this] { QGuiApplication::clipboard()->setText(allText()); });
    add(QStringLiteral("SaveAs"), QStringLiteral("Save log as..."), [this] { saveAs(); });
    add(QStringLiteral("Clear"), QStringLiteral("Clear"), [this] { clear(); });
    menu_->addSeparator();
    // Enter is named in the caption only: keyPressEvent acts on it, and a menu shortcut on Return
    // would compete with the menu's own.
    goTo_ = add(QStringLiteral("GoToRecord"), QStringLiteral("Go to record\tEnter"),
                [this] { goToRecord(); });
    // Offered when the line under the menu leads somewhere; looked up only when the menu opens,
    // since a record that moved is searched for.
    connect(menu_, &QMenu::aboutToShow, this, [this] {
        const auto place = placeOf(currentRow());
        goTo_->setEnabled(locator_ && place && locator_(*place, false));
    });
    // Enablement is decided again at each opening, so the action is left enabled between menus.
    connect(menu_, &QMenu::aboutToHide, this, [this] { goTo_->setEnabled(true); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Right-clicking an unselected line makes it the only selection, so the menu acts on it;
        // right-clicking inside a selection keeps it for Copy.
        if (QListWidgetItem* under = itemAt(pos); under && !under->isSelected())
            setCurrentItem(under, QItemSelectionModel::ClearAndSelect);
        menu_->popup(viewport()->mapToGlobal(pos));
    });

    // The caption is taken once, here; with a parent that is not a QGroupBox, no title is ever
    // updated.
    group_ = qobject_cast<QGroupBox*>(parent);
    if (group_)
        caption_ = group_->title();
    connect(model(), &QAbstractItemModel::rowsInserted, this, &LogList::updateCaption);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &LogList::updateCaption);
    connect(model(), &QAbstractItemModel::modelReset, this, &LogList::updateCaption);
}

LogList::~LogList() {
    // The list's model goes with the widget's children, after the group box has begun going: its
    // last reset must not reach the caption.
    disconnect(model(), nullptr, this, nullptr);
}

void LogList::updateCaption() {
    if (group_)
        group_->setTitle(countedCaption(caption_, count()));
}

void LogList::append(const QString& line) {
    addItem(line);
    const int last = count() - 1;
    if (currentRow() < last) {
        setCurrentRow(last, QItemSelectionModel::ClearAndSelect);
        scrollToItem(item(last));
    }
}

void LogList::appendLines(const QStringList& lines, const std::vector<RecordPlace>& places) {
    if (lines.isEmpty())
        return;
    const int first = count();
    addItems(lines);
    // Bounded by both sizes, so lines beyond `places` get no place and extra places are ignored.
    for (size_t k = 0; k < places.size() && k < static_cast<size_t>(lines.size()); ++k) {
        const RecordPlace& p = places[k];
        // Nothing is stored here, so placeOf later falls back to the line's own words.
        if (!p.table && p.name.empty() && p.id.empty())
            continue;
        QListWidgetItem* line = item(first + static_cast<int>(k));
        if (p.table) {
            // The table pointer is kept as an integer in the QVariant; placeOf casts it back.
            line->setData(kTableRole, QVariant::fromValue(reinterpret_cast<quintptr>(p.table)));
            line->setData(kRowRole, QVariant::fromValue(static_cast<qulonglong>(p.row)));
        }
        // Name and ID are set even when empty, so a valid name role marks a line that was given a
        // place.
        line->setData(kNameRole, QString::fromUtf8(p.name));
        line->setData(kIdRole, QString::fromUtf8(p.id));
    }
    // Unlike append, the last line is always reselected, even when it was already current.
    setCurrentRow(count() - 1, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(count() - 1));
}

QStringList LogList::lines() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << item(i)->text();
    return out;
}

std::optional<RecordPlace> LogList::placeOf(int row) const {
    const QListWidgetItem* line = item(row);
    if (!line)
        return std::nullopt;
    const QVariant table = line->data(kTableRole);
    // Neither role was set: the record is looked up from the line's text.
    if (!table.isValid() && !line->data(kNameRole).isValid())
        return recordNamedIn(line->text().toStdString());
    if (!table.isValid()) // a finding that names its record, of no table this log knows
        return RecordPlace{nullptr, 0, line->data(kNameRole).toString().toStdString(),
                           line->data(kIdRole).toString().toStdString()};
    return RecordPlace{reinterpret_cast<const Table*>(table.value<quintptr>()),
                       static_cast<size_t>(line->data(kRowRole).toULongLong()),
                       line->data(kNameRole).toString().toStdString(),
                       line->data(kIdRole).toString().toStdString()};
}

bool LogList::goToRecord() {
    const auto place = placeOf(currentRow());
    // False when there is no locator or no place; otherwise the locator both answers and goes,
    // with `go` true.
    return locator_ && place && locator_(*place, true);
}

QString LogList::selectedText() const {
    QStringList out;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            out << item(i)->text();
    return out.join(QLatin1Char('\n'));
}

QString LogList::allText() const {
    return lines().join(QLatin1Char('\n'));
}

void LogList::saveAs() {
    runGuarded(this, [this] {
        FileRequest request{true, kTextFilter, QStringLiteral("txt")};
        request.dialog = QStringLiteral("save.log");
        const QString file = chooseFile(this, request);
        if (file.isEmpty())
            return;
        QString text;
        for (int i = 0; i < count(); ++i)
            text += item(i)->text() + QLatin1Char('\n');
        // Every line ends with a line feed, so an empty log writes an empty file.
        writeFileAtomic(file.toStdString(), text.toUtf8().toStdString());
    });
}

void LogList::mouseDoubleClickEvent(QMouseEvent*) {
    // Any double-click empties the list, whether or not it lands on a line.
    clear();
}

void LogList::keyPressEvent(QKeyEvent* event) {
    // Only Enter without modifiers goes to the record; Shift+Enter and the like reach the base
    // class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        goToRecord();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void LogListSink::found(const Finding& finding) {
    RecordPlace place;
    // A row of 0, or one at or past the table's end, falls back to the named record; e.g. with 100
    // rows, `at` 5 gives row 5 while `at` 100 uses the name and ID.
    if (rowsOf_ && finding.at != 0 && finding.at < rowsOf_->rowCount())
        place = recordPlace(*rowsOf_, finding.at);
    else if (!finding.record.empty() || !finding.id.empty())
        place = RecordPlace{nullptr, 0, finding.record, finding.id};
    else {
        // A finding with no place becomes a plain line; add appends an empty place only once
        // places_ is in use.
        add(finding.message);
        return;
    }
    // For the first line with a place, empty places are filled in for the lines already pending,
    // so places_ stays one per line; e.g. with 3 plain lines pending, places_ is sized 3 and this
    // place becomes the 4th.
    if (places_.empty())
        places_.resize(static_cast<size_t>(pending_.size()));
    pending_ << QString::fromUtf8(finding.message);
    places_.push_back(std::move(place));
}

} // namespace aethrian::ui
