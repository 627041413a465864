// kelloader: moves delimited text files into tables and query results out.
#include "Foundation/StandardDescriptors.h"
#include "KelLoader/Loader.h"

int main(int argc, char** argv) {
    openClosedStandardDescriptors();
    return Loader::main(argc, argv);
}
