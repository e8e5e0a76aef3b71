// The two functions the host calls: the user-function entry and the unload
// query. They are the library's only exports; everything else is hidden.
#ifndef ORVELT_TOOL_VESMAR_H
#define ORVELT_TOOL_VESMAR_H

#if defined(_WIN32)
#  define VESMAR_EXPORT __declspec(dllexport)
#else
#  define VESMAR_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

// Runs the tool once: settings back to their defaults, host interface up,
// undo mark, the settings menu until the user leaves it, roll back to the
// mark, host interface down. Reads none of its arguments.
VESMAR_EXPORT void ufusr(char* param, int* retcode, int param_len);

// Always 1: nothing of the tool outlives a ufusr call, so the host may unload
// the library as soon as ufusr returns.
VESMAR_EXPORT int ufusr_ask_unload(void);

}

#endif
