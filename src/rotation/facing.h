// Whether a face of a turned solid looks toward the eye of the cube scenes, which sits at
// x = -20000 on the axis through the screen centre.
#pragma once

#include <cstdint>

#include "rotation/rotation.h"

// The face's outward normal, from its first three corners a, b, c as (b - a) x (c - a) with
// each product's upper half, and the line of sight from the eye to b, each normalised to
// 2.14 by its rounded length; their dot product, 2^28 for 1.0. Negative when the face turns
// toward the eye.
int32_t FacingCosine(const Point3& a, const Point3& b, const Point3& c);
