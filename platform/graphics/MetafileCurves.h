// Private to the metafile player: the elliptical arcs of arc, chord, pie
// and angle-arc records as Bezier paths in the record's own coordinates.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

namespace kelbox::emf {

enum class ArcShape { Open, Chord, Pie };

// The arc of the ellipse inscribed in box that starts where the ray from
// its centre through start meets it and ends on the ray through end,
// drawn counter-clockwise on the page (y down) unless clockwise; the same
// ray twice is the whole ellipse. A chord closes back to its start, a pie
// through the centre. connect: the arc continues path with a line to its
// start, else it begins a figure of its own.
void AddBoxArc(QPainterPath& path, const QRectF& box, QPointF start, QPointF end, bool clockwise, ArcShape shape,
               bool connect);

// The arc of the circle around centre from startDegrees (counter-clockwise
// from the x axis) sweeping sweepDegrees, continuing path with a line to
// its start. Sweeps beyond one turn are one turn.
void AddAngleArc(QPainterPath& path, QPointF centre, double radius, double startDegrees, double sweepDegrees);

}  // namespace kelbox::emf
