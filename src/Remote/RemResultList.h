#pragma once
// The library's side of Kelvo::ResultList: only its destructor exists, so the
// class stays abstract and nothing can make one.

#include "Kelvo/ResultList.h"

class RemResultList : public Kelvo::ResultList {
public:
    ~RemResultList() override;
};
