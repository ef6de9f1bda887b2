#include "platform/ErrorReport.h"

#include "platform/Error.h"
#include "platform/TextCodec.h"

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

void ReportErrorOnTerminal(std::ostream& err, std::string_view program, std::string_view gbkMessage) {
    err << program << ": " << FromGbk(ErrorBoxText(gbkMessage)) << '\n' << std::flush;
}

}  // namespace tavrisk
