#pragma once

// Clears the whole live scene as one step of the undo history, "Clear Live
// Scene": every animation and shape deleted, then colour, position and the
// other attributes of every patched channel sent home. The selection the
// clearing used is emptied again and the live-channel LEDs go dark; the page
// that asked closes. The apps page's Clear All and the clear page's All.
void ClearWholeLiveScene();
