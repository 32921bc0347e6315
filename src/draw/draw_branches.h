// The polar and the rectangular branch of each drawing step; plot_drawing.cpp chooses between them.
#pragma once

namespace lobeview {

struct Viewer;

void drawPolarGrid(Viewer& v);
void drawPolarScaleLabels(Viewer& v);
void drawPolarAzimuthTrace(Viewer& v);
void drawPolarElevationTrace(Viewer& v);
void drawPolarAnnotation(Viewer& v);

void drawRectangularGrid(Viewer& v);
void drawRectangularScaleLabels(Viewer& v);
void drawRectangularTrace(Viewer& v, bool elevation);
void drawRectangularAnnotation(Viewer& v);

}  // namespace lobeview
