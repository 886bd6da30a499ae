// What assistive tools are told about the windows. The toolkit's own answers are kept except
// where a screen reader would mislead: the main window is a frame, About is a modal dialog whose
// description holds all of its texts, and the fields report their text attributes as one run
// over the whole text and stay read-only for assistive tools when they are for the keyboard.
#pragma once

namespace drenvik {

// Call once the application exists: the toolkit installs its own factory with it, and the one
// installed last is asked first. Costs a list entry; nothing is built until an assistive tool
// asks about a window.
void InstallAccessibility();

} // namespace drenvik
