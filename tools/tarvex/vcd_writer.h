// Value Change Dump files (IEEE 1364), for looking at port values over time in a
// waveform viewer such as GTKWave or PulseView.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvex {

class VcdWriter {
  public:
    // Opens `path`; false when it cannot be written.
    bool Open(const std::string& path);
    ~VcdWriter();

    // Declares an 8-bit signal in a scope before Start; returns its index.
    int AddSignal(const std::string& scope, const std::string& name, uint8_t initial);
    // Writes the header and the initial values.
    void Start();
    // A new value at `timeNs` from the start; unchanged values are not written.
    void Change(uint64_t timeNs, int signal, uint8_t value);

  private:
    struct Signal {
        std::string scope, name, code;
        uint8_t value;
    };
    void Value(const Signal& s);

    std::FILE* file_ = nullptr;
    std::vector<Signal> signals_;
    uint64_t lastTime_ = UINT64_MAX;
};

}  // namespace tarvex
