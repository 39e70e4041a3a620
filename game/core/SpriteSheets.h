#pragma once

#include <string>

namespace kaze {
class SpriteFrame;
}

// The game's ten sprite sheets. Every sheet's image is asked for at once and decoded in
// parallel off the main thread; the sheets of the first screen go in before it is drawn, the
// others one a frame once it has been, and a frame looked up before its sheet is in brings
// the sheet in there and then, so that nothing is ever drawn without its art. A sheet that
// cannot be put in (its property list or its image missing or damaged) throws
// std::runtime_error naming both files: the game cannot be drawn without it. Main thread only.
namespace SpriteSheets {

// Checks that every sheet's two files are there and that its property list lists frames, asks
// for every sheet's image not yet loaded, first-screen sheets first, and puts in the first
// screen's sheets, waiting for their images where they are still being decoded.
void loadFirstScreen();
// Puts in the first sheet not yet in; false when every sheet was in already.
bool loadNext();
// Whether every sheet is in.
bool allLoaded();
// Takes every sheet's frames out of the sprite-frame cache.
void unloadAll();

// The frame of that name; when no sheet in holds it, the sheets not yet in are put in, in
// order, until one does. Null when none has it.
kaze::SpriteFrame* findFrame(const std::string& name);

} // namespace SpriteSheets
