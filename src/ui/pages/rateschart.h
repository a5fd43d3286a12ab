#pragma once

#include "rates/ratesbylevel.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <utility>
#include <vector>

class QChartView;
class QGraphicsItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;
class QXYSeries;

namespace aethrian::ui {

// "Rates by level": the experience, skill point and adena ratios of an x-rate NPC comparison's
// paired monsters against their level, one series each, so retuned level bands stand out.
// Monsters sharing a level and a ratio share one mark. Hovering a mark names its NPCs; clicking it
// asks for the first one's row of the results.
class RatesChart : public QWidget {
    Q_OBJECT
  public:
    explicit RatesChart(QWidget* parent);

    // Replaces the marks by those of `rates`.
    void show(std::vector<LevelRates> rates);
    // The same with the places already made (by ratePoints(rates)), so the work over a large
    // comparison can be done on a worker and the window only draws.
    void show(std::vector<LevelRates> rates, std::array<std::vector<RatePoint>, 3> places);
    QChartView* view() const { return view_; }
    // The three series, in the order Experience, Skill points, Adena.
    QXYSeries* series(int i) const { return series_[i]; }
    // The place a point of series `i` stands for, or null.
    const RatePoint* at(int i, const QPointF& point) const;
    const LevelRates& rate(size_t k) const { return rates_[k]; }
    // What hovering names: the NPCs of a place of series `i`.
    QString describe(int i, const RatePoint& place) const;
    // The text shown beside the hovered mark, or an empty text when none is hovered.
    QString hoverText() const;

  signals:
    void rowClicked(size_t gridRow); // a grid row of the comparison result

  private:
    void hover(int i, const QPointF& point, bool entered);

    QChartView* view_;
    // The places' points: what hovering and clicking report. The chart does not draw them: its
    // own series build a hit-test shape point by point, 0.4 s for 20,000 places of random ratios.
    std::array<QXYSeries*, 3> series_;
    // In the chart, without points: the legend's entries and the axes the marks are placed by.
    std::array<QXYSeries*, 3> legend_;
    QGraphicsItem* marks_; // draws every place's mark and finds the one under the mouse
    std::vector<LevelRates> rates_;
    std::array<std::vector<RatePoint>, 3> places_;
    std::array<QHash<std::pair<double, double>, qsizetype>, 3> placeAt_;
    // The hover label, drawn in the chart's own scene: a tooltip would be hidden again by the
    // scene's help event, which finds no tooltip on the marks.
    QGraphicsRectItem* label_;
    QGraphicsSimpleTextItem* labelText_;
    int labelSeries_ = -1;
};

} // namespace aethrian::ui
