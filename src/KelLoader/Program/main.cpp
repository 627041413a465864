// kelloader: moves delimited text files into tables and query results out.
#include "KelLoader/Loader.h"

int main(int argc, char** argv) {
    return Loader::main(argc, argv);
}
