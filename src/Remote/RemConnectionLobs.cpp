// Large objects the application fills itself: empty, held in client memory,
// and never a request of their own.
#include "BlobImpl.h"
#include "ClobImpl.h"
#include "RemConnection.h"

Kelvo::Clob* RemConnection::createClob()
{
    return new ClobImpl();
}

Kelvo::Blob* RemConnection::createBlob()
{
    return new BlobImpl();
}
