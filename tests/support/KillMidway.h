#pragma once

#include <functional>

// Runs `work` in a child process and kills it with SIGKILL at the moment the
// work calls its argument. True when the child died there. No database
// connection may be open across the call (the child is a fork).
bool KillMidway(const std::function<void(const std::function<void()> &)> &work);
