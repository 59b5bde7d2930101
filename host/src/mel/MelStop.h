#pragma once
// A stop request from outside the interpreter: kxhost's SIGTERM and SIGINT handlers raise it with
// the signal's number. The statement running when it is seen stops with an error, so that the
// program ends the way a failed script ends.
#include <csignal>

namespace kx::mel {

// The flag the interpreter looks at before each statement; null: never stopped.
void setStopFlag(const volatile std::sig_atomic_t* flag);
const volatile std::sig_atomic_t* stopFlag();

} // namespace kx::mel
