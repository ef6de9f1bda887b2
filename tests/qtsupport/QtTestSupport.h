#pragma once
// What every Qt test program shares: the one application object, made by
// the test main (QtTestMain.cpp) before any test runs, and a wait in the
// event loop with a limit.

#include <QString>

#include <functional>
#include <ostream>

// Failures show a QString as its text.
void PrintTo(const QString& text, std::ostream* out);

namespace tavrisk::test {

// Handles events until done() holds; false when it still does not after the
// time given. The limit only guards against a hang: a page or a dialog's
// folder listing comes from another thread or process in its own time, and
// the wait ends as soon as it is there.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 5000);

// Handles events for the time given, for what might still come (or should
// not).
void Settle(int milliseconds);

}  // namespace tavrisk::test
