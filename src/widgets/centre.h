#pragma once

class QWidget;

// Offset that centres a window of windowSize on a screen of screenSize:
// (screen - window) / 2 rounded to a whole number, halves to the even neighbour.
int centredOffset(int screenSize, int windowSize);

// Moves a window to the centre of its screen; call before it is first shown.
void centreWindow(QWidget* window);
