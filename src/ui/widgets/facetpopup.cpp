/*
 * A popup frame for one column's facet, in one of two forms: a list of values with their counts,
 * from which a click or Enter emits valueChosen, or, for a column of numbers, a range line and a
 * Histogram of how many records fall in each equal part of the range. show() decides which form
 * applies, fills it and hides the other; a problem text replaces both. choose() hides the popup
 * before emitting the chosen item's whole text, kept in its UserRole data. The Histogram keeps its
 * own copy of FacetNumbers and derives both its bars and the names of its parts from bins, min and
 * max.
 */
#include "ui/widgets/facetpopup.h"

#include "ui/panelimits.h"
#include "ui/widgets/named.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace aethrian::ui {

// Bars of the records per part of the range, tallest part full height; each bar's tip names its
// part and count.
class FacetPopup::Histogram : public QWidget {
  public:
    explicit Histogram(QWidget* parent) : QWidget(parent) {
        setMinimumSize(220, 64);
        setMouseTracking(true);
    }

    void setNumbers(const FacetNumbers& numbers) {
        numbers_ = numbers;
        QStringList parts;
        for (size_t i = 0; i < numbers_.bins.size(); ++i)
            parts << QStringLiteral("%1: %2").arg(partName(i)).arg(numbers_.bins[i]);
        // A screen reader reads the bars as the list of parts they draw.
        setAccessibleDescription(parts.join(QStringLiteral("; ")));
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const size_t n = numbers_.bins.size();
        if (n == 0)
            return;
        // Heights are scaled to the largest bin: with a height of 64 and bins {3, 12, 0}, the bars
        // are 16 and 64 pixels and the empty part draws nothing.
        const size_t tallest = *std::max_element(numbers_.bins.begin(), numbers_.bins.end());
        // Each part gets an equal fractional width, so the parts fill the widget exactly; every
        // bar is inset one pixel on each side, leaving a two-pixel gap between neighbours.
        const double width = static_cast<double>(this->width()) / static_cast<double>(n);
        p.setPen(Qt::NoPen);
        p.setBrush(palette().highlight());
        for (size_t i = 0; i < n; ++i) {
            if (numbers_.bins[i] == 0 || tallest == 0)
                continue;
            // A part of one record among thousands still shows as a line.
            const int h = std::max(1, static_cast<int>(height() * numbers_.bins[i] / tallest));
            p.drawRect(QRectF(width * static_cast<double>(i) + 1, height() - h, width - 2, h));
        }
    }

    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip && !numbers_.bins.empty()) {
            const auto* help = static_cast<QHelpEvent*>(e);
            const size_t n = numbers_.bins.size();
            // The pointer's x picks the part: with a width of 220 and 10 parts, x = 219 gives 2190
            // / 220 = 9. A negative x is taken as 0, and an index past the end is clamped to the
            // last part.
            const size_t i = std::min(n - 1, static_cast<size_t>(std::max(0, help->pos().x())) * n /
                                                 static_cast<size_t>(std::max(1, width())));
            // The tooltip is set before QWidget::event handles the event, so the tip shown is the
            // one for the part under the pointer.
            setToolTip(QStringLiteral("%1: %2 records").arg(partName(i)).arg(numbers_.bins[i]));
        }
        return QWidget::event(e);
    }

  private:
    QString partName(size_t i) const {
        const size_t n = numbers_.bins.size();
        // With one part or none there is no range to split, so the part is named by the minimum
        // alone.
        if (n <= 1)
            return QString::number(numbers_.min, 'g', 10);
        // With min 0, max 100 and 4 parts the step is 25: part 1 reads "25 to 50 (less)", and the
        // last reads "75 to 100", ending at the maximum itself.
        const double step =
            numbers_.max / static_cast<double>(n) - numbers_.min / static_cast<double>(n);
        const double from = numbers_.min + step * static_cast<double>(i);
        const double to = i + 1 == n ? numbers_.max : from + step;
        return QStringLiteral("%1 to %2%3")
            .arg(QString::number(from, 'g', 6), QString::number(to, 'g', 6),
                 i + 1 == n ? QString() : QStringLiteral(" (less)"));
    }

    FacetNumbers numbers_;
};

FacetPopup::FacetPopup(const QString& prefix, QWidget* parent)
    : QFrame(parent, Qt::Popup), title_(label(prefix + QStringLiteral("FacetTitle"), {}, this)),
      values_(new QListWidget(this)), more_(label(prefix + QStringLiteral("FacetMore"), {}, this)),
      range_(label(prefix + QStringLiteral("FacetRange"), {}, this)),
      histogram_(new Histogram(this)) {
    setObjectName(prefix + QStringLiteral("Facets"));
    setFrameShape(QFrame::StyledPanel);
    values_->setObjectName(prefix + QStringLiteral("FacetValues"));
    values_->setAccessibleName(QStringLiteral("Values of the column"));
    values_->setToolTip(QStringLiteral("Click a value (or press Enter) to filter by it"));
    values_->setTextElideMode(Qt::ElideMiddle);
    // Uniform item sizes let the list lay out a long column of values without measuring each item.
    values_->setUniformItemSizes(true);
    histogram_->setObjectName(prefix + QStringLiteral("FacetHistogram"));
    histogram_->setAccessibleName(QStringLiteral("Records over the column's range"));
    title_->setTextFormat(Qt::PlainText);
    range_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(values_, 1);
    layout->addWidget(more_);
    layout->addWidget(range_);
    layout->addWidget(histogram_);
    connect(values_, &QListWidget::itemClicked, this, &FacetPopup::choose);
    connect(values_, &QListWidget::itemActivated, this, &FacetPopup::choose);
    resize(320, 360);
}

void FacetPopup::show(const QString& column, const Facet& facet, const QString& problem) {
    values_->clear();
    // A problem hides both forms; otherwise numbers win when the facet has them, and the value
    // list is used only when it has none.
    const bool numbers = problem.isEmpty() && facet.numbers.has_value();
    const bool listed = problem.isEmpty() && !numbers;
    if (!problem.isEmpty()) {
        title_->setText(QStringLiteral("%1: %2").arg(column, problem));
    } else {
        // The title counts every distinct value, listed or not: 20 listed and 35 more read "55
        // values".
        const size_t distinct = facet.values.size() + facet.moreValues;
        title_->setText(QStringLiteral("%1: %2 value%3 over %4 record%5")
                            .arg(column)
                            .arg(distinct)
                            .arg(distinct == 1 ? "" : "s")
                            .arg(facet.records)
                            .arg(facet.records == 1 ? "" : "s"));
    }
    // Outside the list form the loop runs over an empty vector, so the cleared list stays empty.
    for (const FacetValue& v : listed ? facet.values : std::vector<FacetValue>{}) {
        // A value as long as a drop list is shown as a cell shows it; the whole text is chosen.
        const QString value = QString::fromStdString(v.value);
        // The item's text is a shortened form for display, while UserRole keeps the cell's whole
        // text, which is what choose() hands on.
        const QString shown = v.value.empty() ? QStringLiteral("(empty)") : shownCellText(v.value);
        auto* item = new QListWidgetItem(QStringLiteral("%1   %2").arg(v.count).arg(shown));
        item->setData(Qt::UserRole, value);
        item->setToolTip(v.value.empty() ? QStringLiteral("Records whose cell is empty")
                                         : cellTipText(v.value));
        values_->addItem(item);
    }
    if (values_->count() > 0)
        values_->setCurrentRow(0);
    values_->setVisible(listed);
    more_->setVisible(listed && facet.moreValues > 0);
    more_->setText(QStringLiteral("and %1 more").arg(facet.moreValues));
    range_->setVisible(numbers);
    histogram_->setVisible(numbers);
    if (numbers) {
        const FacetNumbers& n = *facet.numbers;
        QString text =
            QStringLiteral("minimum %1, maximum %2")
                .arg(QString::fromStdString(n.minText), QString::fromStdString(n.maxText));
        if (n.empty > 0)
            text += QStringLiteral("; %1 empty").arg(n.empty);
        range_->setText(text);
        histogram_->setNumbers(n);
    }
    QFrame::show();
    // Focus goes to the list only in the list form, so the arrow keys and Enter work there.
    if (listed)
        values_->setFocus();
}

void FacetPopup::choose() {
    // Reached by both a click and activation; a click has already made the clicked item current.
    const QListWidgetItem* item = values_->currentItem();
    if (!item)
        return;
    const QString value = item->data(Qt::UserRole).toString();
    // The popup is hidden before the signal, so a receiver that reopens or changes it sees it
    // already closed.
    hide();
    emit valueChosen(value);
}

} // namespace aethrian::ui
