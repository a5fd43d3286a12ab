#include "ui/pages/rateschart.h"

#include <QAction>
#include <QBrush>
#include <QChart>
#include <QChartView>
#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace aethrian::ui {

namespace {

const char* const kSeriesNames[3] = {"Experience", "Skill points", "Adena"};
const QColor kSeriesColors[3] = {QColor(31, 119, 180), QColor(44, 160, 44), QColor(255, 127, 14)};
constexpr int kMarkSizes[3] = {16, 11, 6};
constexpr size_t kNamesShown = 12;

// Qt Charts' scatter series makes a graphics item for every point and, in Qt 6.4, looks each one
// up among all points when it sets their brush: 20,000 monsters took over ten seconds. A line
// series without a pen, drawing each point as an image, shows the same marks in linear time.
QImage markImage(int i) {
    const int size = kMarkSizes[i];
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kSeriesColors[i].darker(140), 1));
    p.setBrush(kSeriesColors[i]);
    const QRectF box(0.5, 0.5, size - 1, size - 1);
    // Shapes and sizes differ, smaller on top, so equal ratios of one NPC all show.
    if (i == 1)
        p.drawRect(box);
    else
        p.drawEllipse(box);
    return image;
}

QString ratioText(double ratio) {
    return QString::number(ratio, 'g', 10) + QLatin1Char('x');
}

// Every mark of the three series, drawn as images at the places' positions in the plot, smaller
// marks on top. Hovering and clicking a mark are reported through the series holding its point,
// as the chart's own series would. Positions and a grid of them are made once per change of the
// points or of the plot, so painting and finding the mark under the mouse take linear and
// constant time.
class RateMarks : public QGraphicsItem {
  public:
    RateMarks(QChart* chart, std::array<QXYSeries*, 3> points, std::array<QXYSeries*, 3> axes)
        : QGraphicsItem(chart), chart_(chart), points_(points), axes_(axes) {
        for (int i = 0; i < 3; ++i)
            images_[i] = markImage(i);
        setAcceptHoverEvents(true);
        setAcceptedMouseButtons(Qt::LeftButton);
        setZValue(10); // above the grid, below the hover label
    }

    // The points, the axes' ranges or the plot area changed.
    void invalidate() {
        prepareGeometryChange();
        laidOut_ = false;
        update();
    }

    QRectF boundingRect() const override { return chart_->plotArea(); }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override {
        layOut();
        painter->setClipRect(chart_->plotArea());
        const QRectF exposed = option->exposedRect;
        for (int i = 0; i < 3; ++i) {
            const QImage& image = images_[i];
            const QPointF half(image.width() / 2.0, image.height() / 2.0);
            for (const QPointF& at : at_[i]) {
                const QRectF box(at - half, image.size());
                if (box.intersects(exposed))
                    painter->drawImage(box.topLeft(), image);
            }
        }
    }

  protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override { hoverAt(find(event->pos())); }
    void hoverLeaveEvent(QGraphicsSceneHoverEvent*) override { hoverAt({}); }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override {
        pressed_ = find(event->pos());
        if (pressed_.series < 0)
            event->ignore();
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override {
        const Mark m = find(event->pos());
        if (m.series >= 0 && m.series == pressed_.series && m.index == pressed_.index)
            emit points_[m.series]->clicked(points_[m.series]->at(m.index));
        pressed_ = {};
    }

  private:
    struct Mark {
        int series = -1;
        qsizetype index = -1;
    };
    static constexpr int kCell = 16; // the largest mark's size

    static quint64 cellKey(QPointF at) {
        const auto x = static_cast<quint32>(static_cast<qint32>(std::floor(at.x() / kCell)));
        const auto y = static_cast<quint32>(static_cast<qint32>(std::floor(at.y() / kCell)));
        return (quint64(x) << 32) | y;
    }

    void layOut() {
        if (laidOut_)
            return;
        laidOut_ = true;
        grid_.clear();
        for (int i = 0; i < 3; ++i) {
            const QList<QPointF> points = points_[i]->points();
            at_[i].resize(points.size());
            for (qsizetype k = 0; k < points.size(); ++k) {
                at_[i][k] = chart_->mapToPosition(points[k], axes_[i]);
                grid_[cellKey(at_[i][k])].push_back({i, k});
            }
        }
    }

    // The mark under `pos`: of the series drawn last (smallest marks, on top), the nearest.
    Mark find(QPointF pos) {
        layOut();
        Mark best;
        double bestDistance = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto cell = grid_.constFind(cellKey(pos + QPointF(dx * kCell, dy * kCell)));
                if (cell == grid_.cend())
                    continue;
                for (const Mark& m : *cell) {
                    const QPointF d = at_[m.series][m.index] - pos;
                    const double reach = images_[m.series].width() / 2.0;
                    if (std::abs(d.x()) > reach || std::abs(d.y()) > reach)
                        continue;
                    const double distance = QPointF::dotProduct(d, d);
                    if (best.series < 0 || m.series > best.series ||
                        (m.series == best.series && distance < bestDistance)) {
                        best = m;
                        bestDistance = distance;
                    }
                }
            }
        return best;
    }

    void hoverAt(Mark m) {
        if (m.series == hovered_.series && m.index == hovered_.index)
            return;
        if (hovered_.series >= 0)
            emit points_[hovered_.series]->hovered(points_[hovered_.series]->at(hovered_.index),
                                                   false);
        hovered_ = m;
        if (m.series >= 0)
            emit points_[m.series]->hovered(points_[m.series]->at(m.index), true);
    }

    QChart* chart_;
    std::array<QXYSeries*, 3> points_, axes_;
    std::array<QImage, 3> images_;
    std::array<QList<QPointF>, 3> at_;
    QHash<quint64, QList<Mark>> grid_;
    bool laidOut_ = false;
    Mark hovered_, pressed_;
};

} // namespace

RatesChart::RatesChart(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("RatesByLevel"));
    setWindowTitle(QStringLiteral("Rates by level"));
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Ratio of the 1st file over the 2nd, by level"));
    chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    auto* x = new QValueAxis;
    x->setTitleText(QStringLiteral("Level"));
    x->setLabelFormat(QStringLiteral("%d"));
    // Ratios on a logarithmic axis: 0.5x and 2x stand as far from 1x, and a few NPCs at 170x do
    // not flatten the band where most ratios lie.
    auto* y = new QLogValueAxis;
    y->setBase(2);
    y->setLabelFormat(QStringLiteral("%gx"));
    y->setTitleText(QStringLiteral("Ratio (x, logarithmic)"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (int i = 0; i < 3; ++i) {
        auto* s = new QLineSeries(this);
        series_[i] = s;
        s->setName(QString::fromLatin1(kSeriesNames[i]));
        s->setObjectName(QString::fromLatin1(kSeriesNames[i]));
        auto* entry = new QLineSeries(chart);
        legend_[i] = entry;
        entry->setName(s->name());
        // No line is drawn; the pen's colour is the legend's.
        QPen pen(Qt::NoPen);
        pen.setColor(kSeriesColors[i]);
        entry->setPen(pen);
        chart->addSeries(entry);
        entry->attachAxis(x);
        entry->attachAxis(y);
        connect(s, &QXYSeries::hovered, this,
                [this, i](const QPointF& p, bool entered) { hover(i, p, entered); });
        connect(s, &QXYSeries::clicked, this, [this, i](const QPointF& p) {
            if (const RatePoint* place = at(i, p))
                emit rowClicked(rates_[place->rates.front()].row);
        });
    }
    for (int i = 0; i < 3; ++i)
        chart->legend()->markers(legend_[i]).front()->setBrush(kSeriesColors[i]);
    auto* marks = new RateMarks(chart, series_, legend_);
    marks_ = marks;
    connect(chart, &QChart::plotAreaChanged, this, [marks] { marks->invalidate(); });
    connect(x, &QValueAxis::rangeChanged, this, [marks] { marks->invalidate(); });
    connect(y, &QLogValueAxis::rangeChanged, this, [marks] { marks->invalidate(); });

    label_ = new QGraphicsRectItem(chart);
    label_->setBrush(QColor(255, 255, 225));
    label_->setPen(QPen(QColor(118, 118, 118)));
    label_->setZValue(1000);
    label_->hide();
    labelText_ = new QGraphicsSimpleTextItem(label_);

    view_ = new QChartView(chart, this);
    view_->setObjectName(QStringLiteral("RatesByLevelChart"));
    view_->setRenderHint(QPainter::Antialiasing);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view_);
    resize(860, 520);
    auto* close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    close->setShortcutContext(Qt::WindowShortcut);
    addAction(close);
    connect(close, &QAction::triggered, this, &QWidget::close);
}

void RatesChart::show(std::vector<LevelRates> rates) {
    auto places = ratePoints(rates);
    show(std::move(rates), std::move(places));
}

void RatesChart::show(std::vector<LevelRates> rates, std::array<std::vector<RatePoint>, 3> places) {
    rates_ = std::move(rates);
    places_ = std::move(places);
    label_->hide();
    labelSeries_ = -1;
    double minX = 0, maxX = 1, minY = 1, maxY = 1;
    bool any = false;
    for (int i = 0; i < 3; ++i)
        for (const RatePoint& place : places_[i]) {
            minX = any ? std::min(minX, place.level) : place.level;
            maxX = any ? std::max(maxX, place.level) : place.level;
            if (place.ratio > 0)
                minY = std::min(minY, place.ratio);
            maxY = std::max(maxY, place.ratio);
            any = true;
        }
    // A ratio of 0 (a value dropped to nothing) has no place on a logarithmic axis: its mark
    // stands on the axis' lower edge, which the hover text tells apart by its real ratio.
    const double floorY = minY / 2;
    for (int i = 0; i < 3; ++i) {
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(places_[i].size()));
        placeAt_[i].clear();
        for (const RatePoint& place : places_[i]) {
            const double y = place.ratio > 0 ? place.ratio : floorY;
            placeAt_[i].insert({place.level, y}, points.size());
            points.append(QPointF(place.level, y));
        }
        series_[i]->replace(points);
    }
    static_cast<RateMarks*>(marks_)->invalidate();
    // A margin around the marks, and the 1x line always in view.
    auto* x = static_cast<QValueAxis*>(view_->chart()->axes(Qt::Horizontal).first());
    auto* y = static_cast<QLogValueAxis*>(view_->chart()->axes(Qt::Vertical).first());
    x->setRange(std::max(0.0, minX - 1), maxX + 1);
    x->applyNiceNumbers(); // whole levels at round ticks
    y->setRange(floorY / 1.25, maxY * 1.25);
    QWidget::show();
    raise();
}

const RatePoint* RatesChart::at(int i, const QPointF& point) const {
    const auto found = placeAt_[i].constFind({point.x(), point.y()});
    return found == placeAt_[i].cend() ? nullptr : &places_[i][static_cast<size_t>(*found)];
}

QString RatesChart::describe(int i, const RatePoint& place) const {
    const QString what = QString::fromLatin1(kSeriesNames[i]).toLower();
    const QString level = QString::number(place.level, 'g', 10);
    if (place.rates.size() == 1)
        return QStringLiteral("%1 (level %2): %3 %4")
            .arg(QString::fromStdString(rates_[place.rates.front()].name), level, what,
                 ratioText(place.ratio));
    // A header line, then the names four to a line, so the label stays inside the plot.
    QString text = QStringLiteral("%1 NPCs at level %2, %3 %4:")
                       .arg(place.rates.size())
                       .arg(level, what, ratioText(place.ratio));
    for (size_t k = 0; k < place.rates.size() && k < kNamesShown; ++k) {
        text += k % 4 == 0 ? QStringLiteral("\n") : QStringLiteral(", ");
        text += QString::fromStdString(rates_[place.rates[k]].name);
    }
    if (place.rates.size() > kNamesShown)
        text += QStringLiteral("\nand %1 more").arg(place.rates.size() - kNamesShown);
    return text;
}

QString RatesChart::hoverText() const {
    return label_->isVisible() ? labelText_->text() : QString();
}

void RatesChart::hover(int i, const QPointF& point, bool entered) {
    // Marks of the three series lie on top of one another: the series left last must not hide
    // the label another series has just shown.
    if (!entered) {
        if (labelSeries_ == i) {
            label_->hide();
            labelSeries_ = -1;
        }
        return;
    }
    const RatePoint* place = at(i, point);
    if (!place)
        return;
    QChart* chart = view_->chart();
    labelText_->setText(describe(i, *place));
    const QRectF text = labelText_->boundingRect();
    labelText_->setPos(4, 2);
    label_->setRect(0, 0, text.width() + 8, text.height() + 4);
    // Beside the mark, kept inside the plot area.
    const QRectF area = chart->plotArea();
    const QPointF mark = chart->mapToPosition(point, legend_[i]);
    QPointF at = mark + QPointF(12, -label_->rect().height() - 6);
    at.setX(std::clamp(at.x(), area.left(),
                       std::max(area.left(), area.right() - label_->rect().width())));
    at.setY(std::clamp(at.y(), area.top(),
                       std::max(area.top(), area.bottom() - label_->rect().height())));
    label_->setPos(at);
    label_->show();
    labelSeries_ = i;
}

} // namespace aethrian::ui
