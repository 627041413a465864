// kelsql: the interactive SQL client.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "Foundation/LocalCodeset.h"
#include "Foundation/StandardDescriptors.h"
#include "Foundation/Thread.h"
#include "KelSQL/Console.h"
#include "KelSQL/ExitCodes.h"
#include "KelSQL/KelSQL.h"
#include "KelSQL/VisibleControls.h"
#include "TransformLib/CryptoProcess.h"

int main(int argc, char** argv) {
    skipCryptoCleanupAtExit();
    openClosedStandardDescriptors();
    // The local character encoding (LANG, LC_*) is what results convert to.
    std::setlocale(LC_CTYPE, "");
    // Where that is plain ASCII (the C locale) the program reads and writes
    // UTF-8, and so must the line editor.
    if (localCodesetIsUtf8() && std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    Thread::getThread(KelSQL::ThreadName);
    SystemConsole console;
    // Made before the application, so it outlives everything it prints; and
    // static, so it is flushed and closed also when exit() ends the process.
    static ShownOutput output;
    KelSQL app(console, KelSQL::userFolder(), output.streams());
    const int code = app.run(argc - 1, argv + 1);
    // A run that ended above 0 left its session and connection as they stood:
    // the process ends with them (streams flushed, nothing closed on the
    // wire), the server seeing only the socket go.
    if (code != ExitSuccess) {
        // Nothing may write through `output` once exit() has closed it.
        app.closeLog();
        std::exit(code);
    }
    return ExitSuccess;
}
