// The setup program catches nothing (it is built with -fno-exceptions), so a
// library error such as running out of memory ends it through std::terminate
// in any case. Ending it at once here, in the replaceable allocation
// functions and in libstdc++'s throw helpers, keeps the library's exception
// machinery, its demangler and the thread code it drags along (over 100 KB)
// out of the image.
//
// The throw helpers are libstdc++'s internals, not a replaceable part of the
// library: no supported switch of GCC 12's libstdc++ makes its containers
// abort instead of calling them (measured: without these definitions the
// program grows by about 146 KB). So this rests on an assumption about the
// static libstdc++: its headers call exactly these helpers. A call to one
// more (std::stoi's __throw_invalid_argument, say) links the library's
// functexcept.o, and the machinery with it, without a word from the linker;
// cmake/check-no-throw.cmake reads the linker map after every link and fails
// the build, naming the helper.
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

// NOLINTBEGIN(bugprone-reserved-identifier): libstdc++'s names, replaced on purpose (see above)
namespace std {

[[noreturn]] void __throw_bad_alloc() { abort(); }
[[noreturn]] void __throw_bad_array_new_length() { abort(); }
[[noreturn]] void __throw_length_error(const char*) { abort(); }
[[noreturn]] void __throw_logic_error(const char*) { abort(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { abort(); }

} // namespace std
// NOLINTEND(bugprone-reserved-identifier)
