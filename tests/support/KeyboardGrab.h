#pragma once

// Whether some other X client holds the keyboard grabbed right now, asked over a connection of our
// own by trying to grab it (and letting go at once when that works). False without a display.
bool keyboardGrabbedElsewhere();
