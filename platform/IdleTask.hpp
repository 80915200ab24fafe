#pragma once

#include <functional>

namespace quarnet {

// Runs the work once on the default main context at idle priority, never from inside the
// caller. The closure owns what it captured until it has run.
void postToMainLoop(std::function<void()> work);

} // namespace quarnet
