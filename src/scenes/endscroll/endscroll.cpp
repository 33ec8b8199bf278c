/*
 * Supplies an EndScroller that returns at once and changes nothing.
 */
#include "scenes/endscroll/endscroll.h"

void EndScroller() {}
