#pragma once

#include <QIcon>
#include <QString>

namespace tavrisk::app {

// The program icon: a telephone. Used for every window of the program and
// the notification area.
QIcon ProgramIcon();

// A tool bar picture by name (import, search, stop, save, progress, merge,
// create, about, exit), with its normal and its greyed variant.
QIcon ButtonIcon(const QString& name);

// An icon drawn from an SVG resource by the SVG library the program links,
// at the size and pixel ratio each use asks for, so it needs no image plugin
// and stays sharp on a scaled screen. A greyed (or active, selected) variant
// is made from the drawing the way the style makes it from any picture.
QIcon SvgIcon(const QString& resource);

}  // namespace tavrisk::app
