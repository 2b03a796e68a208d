#pragma once
// Placing helper threads. A new thread starts on the processor of the thread that made it,
// and the scheduler can leave it there for many milliseconds while both want to run: the
// helper then only takes turns with its maker instead of working beside it.
#include <thread>

namespace quarrow {

// Lets the thread (just made by the calling thread) run on every processor the process may use
// except the caller's current one, which moves it before it first runs. With a single
// processor allowed, or when the system refuses, the thread is left where it is.
void StartAwayFromCaller(std::thread::native_handle_type thread);

}  // namespace quarrow
