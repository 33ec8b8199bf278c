// The end scroller and the closing text screen.
#pragma once

void EndScroller();
