// kelsql: the interactive SQL client.
#include <clocale>

#include "Foundation/StandardDescriptors.h"
#include "Foundation/Thread.h"
#include "KelSQL/Console.h"
#include "KelSQL/KelSQL.h"
#include "KelSQL/VisibleControls.h"
#include "TransformLib/CryptoProcess.h"

int main(int argc, char** argv) {
    skipCryptoCleanupAtExit();
    openClosedStandardDescriptors();
    // The local character encoding (LANG, LC_*) is what results convert to.
    std::setlocale(LC_CTYPE, "");
    Thread::getThread(KelSQL::ThreadName);
    SystemConsole console;
    // Declared before the application, so it outlives everything it prints.
    ShownOutput output;
    KelSQL app(console, KelSQL::userFolder(), output.streams());
    return app.run(argc - 1, argv + 1);
}
