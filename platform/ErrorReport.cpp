/*
 * Runs a piece of work under one shared error policy and writes any caught message to a terminal
 * stream.
 */
#include "platform/ErrorReport.h"

#include "platform/Error.h"

#include <exception>
#include <new>
#include <ostream>

namespace tavrisk {

bool CatchErrors(const std::function<void()>& body, const std::function<void(const std::string& gbkMessage)>& report) {
    try {
        body();
        return true;
    } catch (const SystemError& e) {
        report(e.Message());
    } catch (const std::bad_alloc&) {
        report("Out of memory");
    } catch (const std::exception& e) {
        report(e.what());
    }
    return false;
}

void ReportErrorOnTerminal(std::ostream& err, std::string_view program, std::string_view gbkMessage,
                           TerminalEncoding encoding) {
    // The full stop is added while the text is still GBK, and only then is the text converted for
    // the terminal.
    err << program << ": " << GbkForTerminal(ErrorBoxText(gbkMessage), encoding) << '\n' << std::flush;
}

void ReportErrorOnTerminal(std::ostream& err, std::string_view program, std::string_view gbkMessage) {
    ReportErrorOnTerminal(err, program, gbkMessage, CurrentTerminalEncoding());
}

}  // namespace tavrisk
