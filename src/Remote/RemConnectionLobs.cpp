// Large objects the application fills itself: empty, held in client memory,
// and never a request of their own.
#include "Remote/BlobImpl.h"
#include "Remote/ClobImpl.h"
#include "Remote/RemConnection.h"

Kelvo::Clob* RemConnection::createClob() {
    return new ClobImpl();
}

Kelvo::Blob* RemConnection::createBlob() {
    return new BlobImpl();
}
