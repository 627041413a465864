// The library's side of Kelvo::ResultList: only its destructor.
#include "Remote/RemResultList.h"

Kelvo::ResultList::~ResultList() = default;

RemResultList::~RemResultList() = default;
