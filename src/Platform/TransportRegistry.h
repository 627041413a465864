#pragma once

#include "Platform/Transport.h"

// The process-wide list of open transports and listening endpoints.
namespace TransportRegistry {

void registerTransport(TransportBase* transport);
void unregisterTransport(TransportBase* transport);
// Closes every registered entry; later unregistering is a no-op.
void closeAllTransports();
bool isRegistered(TransportBase* transport);

}  // namespace TransportRegistry
