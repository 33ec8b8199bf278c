// The end scroller and the closing text screen: lines of 36x36 capitals scrolled up a 320x480
// screen by the CRTC start address alone, then the closing 80x25 text page faded in.
#pragma once

void EndScroller();
