// Stream::dump: the whole stream into a file, for inspection.

#include <cerrno>
#include <cstring>

#include "Foundation/Exception.h"
#include "Foundation/File.h"
#include "Foundation/IoSeams.h"
#include "Foundation/Stream.h"

bool Stream::dump(const char* path) const {
    // A failed open is reported by logging the OS error and returning false.
    File file(path, File::WriteText, nullptr, File::DefaultCode);
    if (!file.isOpen()) {
        IoSeams::log(IoSeams::Error, "Stream::dump: %s: open: %s\n", path,
                     strerror(file.getLastError()));
        return false;
    }
    // Write and close failures, unlike a failed open, throw with the path and the file's last
    // error.
    if (file.write(const_cast<Stream*>(this), 99) < 0)
        throw FileErrorException(path, file.getLastError(), FileErrorException::OpWrite,
                                 FileErrorException::KindFile);
    if (!file.close())
        throw FileErrorException(path, file.getLastError(), FileErrorException::OpClose,
                                 FileErrorException::KindFile);
    // Reached only after both the write and the close succeeded.
    return true;
}
