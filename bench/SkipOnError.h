#pragma once
// Runs one benchmark body; a peer that does not start or an engine error
// ends that benchmark with its text instead of the whole run.

#include <benchmark/benchmark.h>

#include <exception>

#include "Kelvo/SQLException.h"

template <typename Body>
void skipOnError(benchmark::State& state, Body&& body) {
    try {
        body();
    } catch (const Kelvo::SQLException& error) {
        state.SkipWithError(error.getText());
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
