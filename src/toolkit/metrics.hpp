#pragma once
// Density-independent sizes through kivy.metrics.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

// kivy.metrics.dp(value), as a float.
double dp(double value);

}  // namespace quorv::toolkit
