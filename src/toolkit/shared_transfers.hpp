#pragma once
// One abandonment of HTTP transfers for the process (core/http/http_client.hpp). Each
// extension module links its own copy of the HTTP client; a module that sends requests calls
// this once as it loads, so that giving up the transfers gives up those of every module.
// Header only: modules that send nothing do not link the HTTP client for it.
#include <pybind11/pybind11.h>

#include "core/http/http_client.hpp"

namespace quorv::toolkit {

inline void share_transfer_abandonment() {
    constexpr const char* kName = "quorv.http_abandonment.v1";
    void* shared = pybind11::get_shared_data(kName);
    if (shared == nullptr) shared = pybind11::set_shared_data(kName, core::http::abandonment_state());
    core::http::use_abandonment(shared);
}

}  // namespace quorv::toolkit
