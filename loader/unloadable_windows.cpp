// SPDX-License-Identifier: MIT
// Linked into each of our DLLs: what the statically linked C++ runtime takes at load
// goes back when the DLL is unloaded, so that a process may load and free the DLL
// again and again. The runtime keeps a pool for exceptions thrown when memory runs
// out, allocated at load and otherwise never freed: 32 KiB per load under Wine.
namespace __gnu_cxx {
void __freeres() noexcept;
}

namespace {

struct ReleaseAtUnload {
    ReleaseAtUnload() = default;
    ReleaseAtUnload(const ReleaseAtUnload&) = delete;
    ReleaseAtUnload& operator=(const ReleaseAtUnload&) = delete;
    // Static objects are destroyed when the DLL is unloaded or the process ends;
    // without its pool the runtime still throws while memory lasts.
    ~ReleaseAtUnload() { __gnu_cxx::__freeres(); }
};

ReleaseAtUnload s_release;

}  // namespace
