// The closing text page: text mode 03h, the page copied in while black and faded in with four
// recoloured text colours, and the console left at the page's bottom frame line.
#pragma once

void ShowClosingScreen();
