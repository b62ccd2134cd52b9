#pragma once
// The skin engine's one entry, as the program calls it after loading "jedata.dll" by name. A skin file is
// ".SHE", the bytes 00 03, then a style sheet in UTF-8: on Linux the engine applies it to the Qt
// application; on Windows it reads the sheet's colours and dresses the calling thread's windows.

// The entry removes its own arguments, as Windows system functions do (on x86-64 there is only one
// convention, and this says nothing).
#ifdef _WIN32
#define LEXOMIR_SKIN_ENTRY __declspec(dllexport) __stdcall
#else
#define LEXOMIR_SKIN_ENTRY
#endif

extern "C" {

// Returns 0 when the skin was applied, -1 when the file could not be read or is no skin (on Linux also
// when it is not the user's alone: owned by someone else, or writable by others). The second text is
// accepted and ignored.
int LEXOMIR_SKIN_ENTRY SkinH_AttachEx(const char* skin_path, const char* password);
}
