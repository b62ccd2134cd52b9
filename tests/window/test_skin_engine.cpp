// A stand-in skin engine for the start-up's tests: a real library with the engine's entry, which keeps the
// last skin path it was given where the test can ask for it.
#include <string>

#if defined(_WIN32)
#define LEXOMIR_EXPORT extern "C" __declspec(dllexport)
#else
#define LEXOMIR_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {
std::string g_last_skin;
int g_calls = 0;
}  // namespace

LEXOMIR_EXPORT int SkinH_AttachEx(const char* skin_path, const char*) {
  g_last_skin = skin_path ? skin_path : "";
  ++g_calls;
  return 0;
}

LEXOMIR_EXPORT const char* test_last_skin() { return g_last_skin.c_str(); }
LEXOMIR_EXPORT int test_calls() { return g_calls; }
