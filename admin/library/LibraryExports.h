#pragma once
// The library's face to the host: three C functions, resolved by name with dlsym.

#include <cstdint>

#define TRAVO_EXPORT __attribute__((visibility("default")))

struct LibInitParams {
    void* hostApplication; // the host's QApplication*
    void* hostScreen; // the host's primary QScreen*
    const char* serverAddress; // UTF-8 base address, e.g. "http://127.0.0.1:18080"
    const char* runParams; // Base64 of the RunParams XML (UTF-8)
};

extern "C" {
TRAVO_EXPORT void LibInit(const LibInitParams* params, int32_t value);
// UTF-8 FormEntrys XML; valid until the next call.
TRAVO_EXPORT const char* LibGetFormInfo();
// A new, hidden, borderless QWidget*, or nullptr when no window has that name.
TRAVO_EXPORT void* LibOpenForm(const char* formName);
}

// Function types for the host's dlsym.
using LibInitFunc = void (*)(const LibInitParams*, int32_t);
using LibGetFormInfoFunc = const char* (*)();
using LibOpenFormFunc = void* (*)(const char*);
