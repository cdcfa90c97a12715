#pragma once
// A fuzz target: a function of raw bytes that must never crash, hang or leak, whatever they are.
//
//   KERFUZZ_FUZZ_TARGET(TimeAnswer) { ... use data, size ... }
//
// Built with libFuzzer (the fuzz preset, clang) each target file is a program of its own. In the
// normal build every target registers itself instead, and FuzzReplay_test runs the seed corpus and
// every input that once crashed (tests/fuzz/corpus/<Name>, tests/fuzz/regressions/<Name>) through it.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace KerfuzzFuzz {

using Target = void (*)(const uint8_t* data, size_t size);

inline std::map<std::string, Target>& Targets() {
    static std::map<std::string, Target> targets;
    return targets;
}

inline bool Register(const char* name, Target target) {
    Targets()[name] = target;
    return true;
}

}  // namespace KerfuzzFuzz

#ifdef KERFUZZ_LIBFUZZER
#define KERFUZZ_FUZZ_TARGET(Name)                                                    \
    static void KerfuzzFuzz_##Name(const uint8_t* data, size_t size);                \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {        \
        KerfuzzFuzz_##Name(data, size);                                              \
        return 0;                                                                    \
    }                                                                                \
    static void KerfuzzFuzz_##Name(const uint8_t* data, size_t size)
#else
#define KERFUZZ_FUZZ_TARGET(Name)                                                    \
    static void KerfuzzFuzz_##Name(const uint8_t* data, size_t size);                \
    [[maybe_unused]] static const bool KerfuzzFuzzRegistered_##Name =                \
        ::KerfuzzFuzz::Register(#Name, KerfuzzFuzz_##Name);                          \
    static void KerfuzzFuzz_##Name(const uint8_t* data, size_t size)
#endif
