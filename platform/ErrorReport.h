#pragma once

#include "platform/TerminalText.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace tavrisk {

// The one error policy of the three front ends: the window's guard, the
// tavrisk-cli command guard and tavrisk-harvest catch the same errors and
// report the same message for each.
//
// Runs body. An error it raises is caught and its message (GBK, as raised:
// the error box's full stop not yet added) handed to report: a SystemError
// gives its own message, std::bad_alloc "Out of memory" (a list too large for
// memory must not end the program and take the unsaved results with it), any
// other std::exception its what() text. Anything else passes on. Returns false
// when an error was caught.
bool CatchErrors(const std::function<void()>& body, const std::function<void(const std::string& gbkMessage)>& report);

// An error as a command-line program reports it on standard error: its name,
// ": ", the error box's text in the terminal's encoding (platform/TerminalText:
// GBK bytes as they are for a GBK locale, UTF-8 otherwise, the C locale
// included), a line end; flushed.
void ReportErrorOnTerminal(std::ostream& err, std::string_view program, std::string_view gbkMessage);
void ReportErrorOnTerminal(std::ostream& err, std::string_view program, std::string_view gbkMessage,
                           TerminalEncoding encoding);

}  // namespace tavrisk
