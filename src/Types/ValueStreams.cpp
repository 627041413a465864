// Large-object and stream contents compared run by run, bytes unsigned (as
// byte strings compare), so that 0x80 sorts after 0x01.
#include "Foundation/Stream.h"
#include "Types/SQLBlob.h"
#include "Types/Value.h"
#include "Types/ValueLobContent.h"

int Value::compareBlobStreams(SQLBlob* left, SQLBlob* right) {
    return ValueLobContent::compare(left, right);
}

int Value::compareClobStreams(Clob* left, Clob* right) {
    return ValueLobContent::compare(left, right);
}

int Value::compareStreams(const Stream& left, const Stream& right) {
    return ValueLobContent::compare(&left, &right);
}
