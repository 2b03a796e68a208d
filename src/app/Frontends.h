#pragma once
// Start-up of the chosen front end over the one frame loop. Each returns the process exit
// status.
#include <iosfwd>

#include "app/Options.h"

namespace quarrow {

int RunWindow(const Options& options);
int RunHeadless(const Options& options);
// RunHeadless with explicit streams: out gets only what `dump` prints.
int RunHeadlessWith(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace quarrow
