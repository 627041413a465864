// kelsql: the interactive SQL client.
#include <clocale>

#include "Foundation/Thread.h"
#include "KelSQL/Console.h"
#include "KelSQL/KelSQL.h"

int main(int argc, char** argv) {
    // The local character encoding (LANG, LC_*) is what results convert to.
    std::setlocale(LC_CTYPE, "");
    Thread::getThread(KelSQL::ThreadName);
    SystemConsole console;
    KelSQL app(console, KelSQL::userFolder());
    return app.run(argc - 1, argv + 1);
}
