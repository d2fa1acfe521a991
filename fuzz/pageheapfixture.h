// The program shape the page heap fuzz target and its seeds share: a struct
// with every kind of member, a method, a lambda and a few globals.
#pragma once

#include "tests/support/pagefixtures.h"

namespace pageheapfixture {

class CHost : public pagefixtures::CFakeHeapHost {
public:
  CHost() {
    using namespace pagefixtures;
    method = AddFunction("Item@use");
    lambda = AddFunction("main@lambda", {}, true);
    main = AddFunction("main", Vars({{"local", String()}, {"n", Int()}}));
    item = AddStruct("Item", Vars({{"name", String()},
                                   {"uses", Delegate()},
                                   {"counts", Array(Int())},
                                   {"target", RefInt()},
                                   {"grid", Array(Array(Option(Int())))}}));
    SetGlobals(Vars({{"player", Struct(item)}, {"title", String()}, {"n", Int()}}));
  }
  int32_t method = 0, lambda = 0, main = 0, item = 0;
};

}  // namespace pageheapfixture
