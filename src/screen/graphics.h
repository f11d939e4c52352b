// The graphics statements and functions the dispatch tables and the other
// subsystems call: points, lines, boxes, viewports and world windows,
// circles, fills, the drawing language and screen images, and the graphics
// reset of RUN, CLEAR, CLS and the mode set.
#pragma once

namespace zz {
class Interpreter;
}

namespace zz::screen {

// Viewport, window, line style, DRAW's pen and the colour back to their
// defaults for the current mode (RUN, CLEAR, a mode change).
void GraphicsReset(Interpreter& in);
// The same, keeping the WINDOW setting (CLS 0).
void GraphicsResetKeepWindow(Interpreter& in);
// For CLS: whether VIEW has set a viewport (in a graphics mode); the
// viewport filled with the graphics background (CLS 1); the last point
// back to the centre of the screen (CLS without a viewport).
bool GraphicsViewportSet(const Interpreter& in);
void GraphicsClearViewport(Interpreter& in);
void GraphicsCentreLastPoint(Interpreter& in);

void StatementPset(Interpreter& in);
void StatementPreset(Interpreter& in);
// LINE in every form but LINE INPUT, entered on the character after LINE.
void StatementLineGraphics(Interpreter& in);
void StatementWindow(Interpreter& in);
void StatementCircle(Interpreter& in);
void StatementPaint(Interpreter& in);
void StatementDraw(Interpreter& in);
// GET and PUT of screen images, entered on the "(", "@" or STEP after the
// keyword (the random-file statements hand these forms over).
void StatementGetImage(Interpreter& in);
void StatementPutImage(Interpreter& in);

// POINT( and PMAP(, entered on the character after their token.
void FunctionPoint(Interpreter& in);
void FunctionPmap(Interpreter& in);

}  // namespace zz::screen
