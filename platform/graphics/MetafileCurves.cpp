// Elliptical arcs as cubic Bezier pieces of at most a quarter turn each,
// whose error is far below a pixel at any size a picture is drawn.
#include "platform/graphics/MetafileCurves.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelbox::emf {
namespace {

constexpr double kTurn = 2 * std::numbers::pi;

// Angles grow counter-clockwise as seen on a page whose y axis points down.
struct Oval {
  QPointF centre;
  double rx = 0, ry = 0;
  QPointF At(double a) const { return {centre.x() + rx * std::cos(a), centre.y() - ry * std::sin(a)}; }
  QPointF Tangent(double a) const { return {-rx * std::sin(a), -ry * std::cos(a)}; }
  // The angle of the point where the ray from the centre through p meets
  // the ellipse.
  double AngleOf(QPointF p) const {
    const double dx = p.x() - centre.x(), dy = p.y() - centre.y();
    return std::atan2(ry > 0 ? -dy / ry : 0.0, rx > 0 ? dx / rx : 0.0);
  }
};

void AddArc(QPainterPath& path, const Oval& e, double from, double sweep, bool connect) {
  const QPointF start = e.At(from);
  if (connect && path.elementCount() > 0) path.lineTo(start);
  else path.moveTo(start);
  sweep = std::clamp(sweep, -kTurn, kTurn);
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (kTurn / 4) - 1e-9)));
  const double step = sweep / pieces, k = 4.0 / 3.0 * std::tan(step / 4);
  for (int i = 0; i < pieces; ++i) {
    const double a = from + i * step, b = i + 1 == pieces ? from + sweep : a + step;
    path.cubicTo(e.At(a) + k * e.Tangent(a), e.At(b) - k * e.Tangent(b), e.At(b));
  }
}

}  // namespace

void AddBoxArc(QPainterPath& path, const QRectF& box, QPointF start, QPointF end, bool clockwise, ArcShape shape,
               bool connect) {
  const QRectF b = box.normalized();
  const Oval e{b.center(), b.width() / 2, b.height() / 2};
  const double from = e.AngleOf(start), to = e.AngleOf(end);
  double sweep = to - from;
  if (clockwise) {
    while (sweep >= 0) sweep -= kTurn;
  } else {
    while (sweep <= 0) sweep += kTurn;
  }
  if (shape == ArcShape::Pie) {
    path.moveTo(e.centre);
    AddArc(path, e, from, sweep, true);
  } else {
    AddArc(path, e, from, sweep, connect);
  }
  if (shape != ArcShape::Open) path.closeSubpath();
}

void AddAngleArc(QPainterPath& path, QPointF centre, double radius, double startDegrees, double sweepDegrees) {
  const Oval e{centre, std::abs(radius), std::abs(radius)};
  AddArc(path, e, startDegrees * std::numbers::pi / 180, sweepDegrees * std::numbers::pi / 180, true);
}

}  // namespace kelbox::emf
