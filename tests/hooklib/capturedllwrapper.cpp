// A stand-in for the overlay hook library, for tests only.
//
// Built as libCaptureDllWrapper.so in a folder of its own (and for the
// Windows tests as CaptureDllWrapper.dll), so the program
// finds it only when a test puts that folder on LD_LIBRARY_PATH. It exports
// the three functions the main window resolves:
//
//   void InDllMessage(const char *text);
//   void HookIntoProcess(const char *moduleName);
//   void UnhookFromProcess(const char *moduleName);
//
// Each call appends one line "<Function> <argument>" to the file named by the
// environment variable KESTRIN_HOOK_LOG; without that variable a call does
// nothing. A null argument is written as an empty text.
//
// Loading the library leaves a mark: its constructor appends "loaded" to the
// file named by KESTRIN_HOOK_MARK, so a test sees a load even where nothing
// is called.

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#define HOOK_EXPORT extern "C" __declspec(dllexport)
#else
#define HOOK_EXPORT extern "C" __attribute__((visibility("default")))
#endif

static void logCall(const char *function, const char *argument)
{
    const char *path = std::getenv("KESTRIN_HOOK_LOG");
    if (!path || !*path)
        return;
    if (std::FILE *file = std::fopen(path, "a")) {
        std::fprintf(file, "%s %s\n", function, argument ? argument : "");
        std::fclose(file);
    }
}

__attribute__((constructor)) static void leaveMark()
{
    const char *path = std::getenv("KESTRIN_HOOK_MARK");
    if (!path || !*path)
        return;
    if (std::FILE *file = std::fopen(path, "a")) {
        std::fputs("loaded\n", file);
        std::fclose(file);
    }
}

HOOK_EXPORT void InDllMessage(const char *text)
{
    logCall("InDllMessage", text);
}

HOOK_EXPORT void HookIntoProcess(const char *moduleName)
{
    logCall("HookIntoProcess", moduleName);
}

HOOK_EXPORT void UnhookFromProcess(const char *moduleName)
{
    logCall("UnhookFromProcess", moduleName);
}
