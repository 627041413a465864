// kelloader: moves delimited text files into tables and query results out.
#include "Foundation/StandardDescriptors.h"
#include "KelLoader/Loader.h"
#include "TransformLib/CryptoProcess.h"

int main(int argc, char** argv) {
    skipCryptoCleanupAtExit();
    openClosedStandardDescriptors();
    return Loader::main(argc, argv);
}
