#pragma once
// A list of plays kept one after another in one buffer, so collecting thousands of candidate
// follows allocates a few times, not once per play.
#include <cstdint>
#include <span>
#include <vector>

#include "core/rules/card.hpp"

namespace quorv::bots {

class PlayList {
public:
    void add(std::span<const rules::Card> play) {
        cards_.insert(cards_.end(), play.begin(), play.end());
        ends_.push_back(cards_.size());
    }

    void reserve(std::size_t plays, std::size_t cards_per_play) {
        ends_.reserve(plays);
        cards_.reserve(plays * cards_per_play);
    }

    [[nodiscard]] std::size_t size() const { return ends_.size(); }
    [[nodiscard]] bool empty() const { return ends_.empty(); }
    [[nodiscard]] std::span<const rules::Card> operator[](std::size_t i) const {
        std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return {cards_.data() + begin, ends_[i] - begin};
    }

private:
    rules::Cards cards_;
    std::vector<std::size_t> ends_;
};

}  // namespace quorv::bots
