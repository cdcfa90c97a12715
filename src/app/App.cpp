#include "app/App.h"

#include <cstdio>

namespace Kerfuzz::App {
int Main(int, char**) {
    std::puts("kerfuzz");
    return 0;
}
}  // namespace Kerfuzz::App
