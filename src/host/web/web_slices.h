// Running on virtual time alone, the program gives the page its turn every few milliseconds.
#pragma once

// Suspends the program for one turn of the page's event loop once a slice has passed since
// the last turn; returns whether it did.
bool YieldAfterSlice();
