// The setup program catches nothing (it is built with -fno-exceptions), so a
// library error such as running out of memory ends it through std::terminate
// in any case. Ending it at once here, in the replaceable allocation
// functions and in libstdc++'s throw helpers, keeps the library's exception
// machinery, its demangler and the thread code it drags along (over 100 KB)
// out of the image.
#include <cstddef>
#include <cstdlib>
#include <new>

void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        std::abort();
    return p;
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace std {

[[noreturn]] void __throw_bad_alloc() { abort(); }
[[noreturn]] void __throw_bad_array_new_length() { abort(); }
[[noreturn]] void __throw_length_error(const char*) { abort(); }
[[noreturn]] void __throw_logic_error(const char*) { abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { abort(); }

} // namespace std
