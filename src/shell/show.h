// The show from start-up to its end: services, guard, the seven scenes in their order.
#pragma once

void ShowMain();
