// Preloaded into the VM of the native-failure tests: one array allocation of
// a size no real job asks for fails, as an exhausted heap would.
#include <cstddef>
#include <new>

namespace {

// A cell of 12345678 bytes asks for one byte more.
constexpr std::size_t FAILING_SIZE = 12345679;

}  // namespace

void* operator new[](std::size_t a_Size) {
  if (a_Size == FAILING_SIZE) {
    throw std::bad_alloc();
  }
  return ::operator new(a_Size);
}
