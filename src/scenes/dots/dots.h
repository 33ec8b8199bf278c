// The dot-object scene: the star-field flight with its point objects.
#pragma once

void PrepareDotScene();
void DotScene();
