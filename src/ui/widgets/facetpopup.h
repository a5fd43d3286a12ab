#pragma once

#include "records/conditions/facets.h"

#include <QFrame>

class QLabel;
class QListWidget;

namespace aethrian::ui {

// What a column holds over the records a filter shows, opened from the column's header: its
// values with their counts, most frequent first (a value chosen with a click or Enter is offered
// to the filter), or for a column of numbers its range and how the records spread over it.
//
// Object names start with `prefix`: <prefix>Facets (the popup), <prefix>FacetTitle,
// <prefix>FacetValues (the list), <prefix>FacetMore ("and N more"), <prefix>FacetRange and
// <prefix>FacetHistogram (numbers).
class FacetPopup : public QFrame {
    Q_OBJECT
  public:
    FacetPopup(const QString& prefix, QWidget* parent);

    // Shows `facet` of the column headed `column`; `problem`, when not empty, instead of it.
    void show(const QString& column, const Facet& facet, const QString& problem = {});

  signals:
    // A value was chosen; the empty text is the empty cell.
    void valueChosen(const QString& value);

  private:
    void choose();

    QLabel* title_;
    QListWidget* values_;
    QLabel* more_;
    QLabel* range_;
    class Histogram;
    Histogram* histogram_;
};

} // namespace aethrian::ui
