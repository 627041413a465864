// A value's text handed to a writer: texts by their own bytes, large
// objects run by run, everything else as toBuffer's text of any length.
#include "Types/SQLBlob.h"
#include "Types/TextWriter.h"
#include "Types/TypeUtil.h"
#include "Types/Value.h"
#include "Types/ValueBufferText.h"

namespace {

template <typename Lob>
int64_t writeRuns(Lob* lob, TextWriter& writer, void* first, void* second) {
    uint64_t offset = 0;
    while (uint64_t run = lob->getContiguousLength(offset)) {
        writer.write(run, reinterpret_cast<const char*>(lob->getPointer(offset)), false, first,
                     second);
        offset += run;
    }
    return writer.finish(first, second);
}

}  // namespace

int64_t Value::writeText(TextWriter& writer, void* first, void* second) const {
    if (type == Type::Null && !enumeration)
        return 0;
    if (TypeUtil::isCharacterType(type) && !enumeration)
        return writer.write(store.buffer.length, store.buffer.data ? store.buffer.data : "", false,
                            first, second);
    if (type == Type::BlobObject)
        return writeRuns(store.blobObject, writer, first, second);
    if (type == Type::ClobObject)
        return writeRuns(store.clobObject, writer, first, second);
    String holder;
    const char* text;
    uint64_t length = bufferText(*this, &text, holder);
    return writer.write(length, text, true, first, second);
}
