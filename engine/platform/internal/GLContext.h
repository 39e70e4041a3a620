#pragma once

namespace kaze {

// The current GL context, as the window layer made it.
namespace glcontext {

// The address of a GL function of the current context's driver, or null when it has none.
void* getProcAddress(const char* name);
// True when a GL context is current on this thread.
bool isCurrent();

} // namespace glcontext

} // namespace kaze
