// A real library that lacks the skin engine's entry.
#if defined(_WIN32)
extern "C" __declspec(dllexport) int SomethingElse() { return 1; }
#else
extern "C" __attribute__((visibility("default"))) int SomethingElse() { return 1; }
#endif
