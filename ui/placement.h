#pragma once

class QScreen;
class QWidget;

namespace drenvik {

// Places a top-level window that is about to be shown so that its frame, title bar and borders
// included, is centred on the screen's available area. Before a window is first mapped only
// the window manager knows how wide its frame will be, so on X11 it is asked.
void CentreFrameOnScreen(QWidget& window, const QScreen& screen);

} // namespace drenvik
