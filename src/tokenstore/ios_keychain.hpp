#pragma once
// Keychain items of one service holding UTF-8 texts, with the platform's failures logged
// and, when asked for, raised as KeychainError.
#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tokenstore/keychain_ops.hpp"

namespace quorv::tokenstore {

namespace py = pybind11;

// "errSecSuccess", "errSecDuplicateItem", "errSecItemNotFound" or "OSStatus(<n>)".
std::string status_name(int status);

// Creates the KeychainError class in `scope`: an Exception with `operation` and `status`.
void define_keychain_error(py::module_ scope);

class IOSKeychain {
public:
    // An `accessible` of 0 takes the platform's default class.
    IOSKeychain(std::shared_ptr<KeychainOps> ops, std::string service, std::uintptr_t accessible, bool raise_on_error,
                py::object logger);

    const std::string service;
    const std::uintptr_t accessible;
    const bool raise_on_error;
    const py::object logger;

    bool exists(const std::string& account);
    py::object get(const std::string& account);
    bool set(const std::string& account, const std::string& value);
    bool remove(const std::string& account);
    bool clear_all_known(const py::list& accounts);
    void log(const std::string& level, const std::string& message) const;
    void handle_error(const std::string& operation, int status) const;

private:
    std::shared_ptr<KeychainOps> ops_;
};

}  // namespace quorv::tokenstore
