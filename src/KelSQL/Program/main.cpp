// kelsql: the interactive SQL client.
#include "Foundation/Thread.h"
#include "KelSQL/Console.h"
#include "KelSQL/KelSQL.h"

int main(int argc, char** argv) {
    Thread::getThread(KelSQL::ThreadName);
    SystemConsole console;
    KelSQL app(console, KelSQL::userFolder());
    return app.run(argc - 1, argv + 1);
}
