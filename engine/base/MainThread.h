#pragma once

namespace kaze {

// The main thread is the thread the process started on: the one that runs the Director, the
// scene graph, the autorelease pools and the GL context. Whatever makes or changes nodes belongs
// there; a call from another thread would share their unguarded state with it.
bool isMainThread();

} // namespace kaze
