// Runs a function on a new thread with a stack of the given size.
#pragma once

#include <gtest/gtest.h>

#include <pthread.h>

#include <cstddef>

template <typename Function>
void runWithStack(size_t stackSize, Function function) {
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, stackSize), 0);
    pthread_t thread;
    auto trampoline = [](void* argument) -> void* {
        (*static_cast<Function*>(argument))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, trampoline, &function), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}
