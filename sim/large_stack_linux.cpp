// SPDX-License-Identifier: MIT
#include <pthread.h>

#include <cstring>

#include "large_stack.h"

namespace tarvexsim {
namespace {

void* Run(void* work) {
    (*static_cast<const std::function<void()>*>(work))();
    return nullptr;
}

}  // namespace

bool RunOnLargeStack(size_t stackBytes, const std::function<void()>& work, std::string& error) {
    pthread_attr_t attributes;
    int failure = pthread_attr_init(&attributes);
    if (failure == 0) {
        failure = pthread_attr_setstacksize(&attributes, stackBytes);
        pthread_t thread;
        if (failure == 0)
            failure = pthread_create(&thread, &attributes, Run,
                                     const_cast<std::function<void()>*>(&work));
        pthread_attr_destroy(&attributes);
        if (failure == 0) failure = pthread_join(thread, nullptr);
    }
    // The pthread calls return the error number instead of setting errno, so strerror takes it
    // directly. A request of 8388608 bytes shows as 8 MB.
    if (failure != 0)
        error = "cannot make a thread with a stack of " + std::to_string(stackBytes >> 20) +
                " MB: " + std::strerror(failure);
    return failure == 0;
}

}  // namespace tarvexsim
