#include "Remote/RemResultList.h"

Kelvo::ResultList::~ResultList() = default;

RemResultList::~RemResultList() = default;
