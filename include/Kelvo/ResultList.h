#pragma once
// A list of results. The interface keeps its place in the library's exported
// layout; its nine operations have no implementation here, and nothing in
// the library hands one out.

#include "Kelvo/Export.h"

namespace Kelvo {

class KELVO_EXPORT ResultList {
public:
    virtual ~ResultList();
    virtual void reserved1() = 0;
    virtual void reserved2() = 0;
    virtual void reserved3() = 0;
    virtual void reserved4() = 0;
    virtual void reserved5() = 0;
    virtual void reserved6() = 0;
    virtual void reserved7() = 0;
    virtual void reserved8() = 0;
    virtual void reserved9() = 0;
};

}  // namespace Kelvo
