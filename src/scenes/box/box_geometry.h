// The textured box's cube: its corners, faces and pictures, the perspective and the test
// for faces turned toward the eye. Coordinates as in the star flight: x is the depth (the
// eye sits at x = -20000), y grows to the right and z downward on the screen.
#pragma once

#include <cstdint>

#include "rotation/rotation.h"

struct BoxScreenPoint {
  int16_t column;
  int16_t row;
};

// The 64x64 picture of face 1-6, texel (u, v) at u + 64v (entry 0 unused).
extern const uint8_t* BoxTextures[7];
// Corners 1-8 (entry 0 unused), turned in place each frame, and the same corners unturned.
extern Point3 BoxVertices[9];
extern Point3 BoxVerticesBackup[9];
extern BoxScreenPoint BoxScreenPoints[9];
// Faces 1-6 (entry 0 unused), four corner numbers each in outline order, so that
// (second - first) x (third - first) points out of the cube.
extern uint8_t BoxFaces[7][4];
// The texel coordinates given to the first to fourth corner of every face.
extern const uint8_t CornerU[4];
extern const uint8_t CornerV[4];

// Textures, corners at +-5000 / 1.5 with their backup, and faces.
void PrepareBoxGeometry();
// Corners 1-8 of BoxVertices into BoxScreenPoints, with the shared object offsets added.
void ProjectBox();
// Face 1-6 of BoxFaces, from its first three turned corners: true if it turns toward the eye.
bool FaceVisible(int face);
