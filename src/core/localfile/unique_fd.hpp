#pragma once
// Owns a POSIX file descriptor and closes it once.
#include <unistd.h>

#include <utility>

namespace quorv::core::localfile {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) noexcept : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    ~UniqueFd() { reset(); }

    [[nodiscard]] int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

    // Gives the descriptor up to a new owner, which closes it.
    [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }

    // Closes now and reports the close error (0 or errno); a closed descriptor gives 0.
    int close() noexcept {
        if (fd_ < 0) return 0;
        const int result = ::close(std::exchange(fd_, -1));
        return result == 0 ? 0 : errno;
    }

private:
    void reset() noexcept { static_cast<void>(close()); }
    int fd_;
};

}  // namespace quorv::core::localfile
