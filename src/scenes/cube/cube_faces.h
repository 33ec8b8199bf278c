// Face shading and filling for the cube scene: whether a face turns toward the viewer and
// how bright it is, and four-cornered polygons filled row by row through the plane masks.
#pragma once

#include <cstdint>

#include "scenes/cube/cube_geometry.h"

// 1-63, set by ShadeFace when it finds the face visible.
extern uint8_t FaceBrightness;
// The corners of the polygon to fill, in outline order.
extern ScreenPoint FaceQuad[4];

// Face 1-17 of CubeFaces, from its first three CubeVertices: true if it turns toward the eye.
bool ShadeFace(int face);
// Rows top to bottom - 1 of the polygon, clipped to the 320x200 draw page.
void FillFaceQuad(const ScreenPoint* corners, uint8_t colour);
// Pixels left-right of one row, both included. Writes only the Map Mask data port, so the
// sequencer index must still select the Map Mask (the frame's page clear leaves it so).
void FillFaceSpan(uint16_t row, uint16_t left, uint16_t right, uint8_t colour);
