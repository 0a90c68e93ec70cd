#pragma once
// The git change mark drawn at the end of a sidebar row (rows are painted, not widgets): the
// row's change letter, or the pencil of a closed container holding changes.
#include <QRect>

#include <functional>
#include <memory>
#include <string>

class QColor;
class QObject;
class QPainter;
class QPalette;

namespace KelvorTrevix {
class AppModel;
class GitModel;
} // namespace KelvorTrevix

namespace KelvorTrevix::ui {

// Draws the mark at the trailing end of `rect` and narrows `rect` by the space it took.
void paintChangeMark(QPainter*, QRect& rect, const QPalette&, const AppModel&, const std::string& id, bool isOpen, bool selected);

// Draws a symbol in one colour (the icon's own tint is the palette's text colour).
void paintSymbol(QPainter*, const std::string& symbol, const QRect& rect, const QColor& colour);

// Calls `repaint` whenever the marks may have changed, following the model's git model.
void followChangeMarks(QObject* owner, AppModel&, std::function<void()> repaint);

} // namespace KelvorTrevix::ui
