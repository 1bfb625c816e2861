// SPDX-License-Identifier: MIT
// Value Change Dump files (IEEE 1364), for looking at port values over time in a
// waveform viewer such as GTKWave or PulseView.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvex {

// Every write is flushed at once, so that a viewer follows the file as it grows;
// writes that fail (a full disk) are reported by the call that made them.
class VcdWriter {
  public:
    // Opens `path`; false when it cannot be written (Error() says why).
    bool Open(const std::string& path);
    ~VcdWriter();

    // Declares an 8-bit signal in a scope before Start; returns its index.
    int AddSignal(const std::string& scope, const std::string& name, uint8_t initial);
    // Writes the header and the initial values; false when they could not be written.
    bool Start();
    // A new value at `timeNs` from the start; unchanged values are not written. False
    // when it could not be written.
    bool Change(uint64_t timeNs, int signal, uint8_t value);
    // Closes the file; false when what was written could not be kept.
    bool Close();

    // Why the last call failed.
    const char* Error() const;

  private:
    struct Signal {
        std::string scope, name, code;
        uint8_t value;
    };
    void Value(const Signal& s);
    bool Flushed();

    std::FILE* file_ = nullptr;
    int error_ = 0;
    std::vector<Signal> signals_;
    uint64_t lastTime_ = UINT64_MAX;
};

}  // namespace tarvex
