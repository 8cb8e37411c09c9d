#pragma once
// Cutting groups of pair cards (normally a follower's tractors) into chunks of given lengths.
#include <cstddef>
#include <span>
#include <vector>

namespace quorv::rules {

template <typename Entry>
using Chunks = std::vector<std::vector<Entry>>;

namespace detail {

template <typename Entry, typename Visit>
bool visit_splits(Chunks<Entry>& groups, std::span<const int> lengths, Chunks<Entry>& chosen, Visit& visit) {
    if (lengths.empty()) return visit(static_cast<const Chunks<Entry>&>(chosen));
    const std::size_t length = static_cast<std::size_t>(lengths.front());
    const std::span<const int> rest = lengths.subspan(1);
    for (std::size_t i = 0; i < groups.size(); ++i) {
        std::vector<Entry> group = groups[i];
        if (group.size() < length) continue;
        bool go_on = true;
        if (group.size() == length) {
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(i));
            chosen.push_back(group);
            go_on = visit_splits(groups, rest, chosen, visit);
            chosen.pop_back();
            groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(i), group);
        } else {
            // The remainder of a longer group is never empty, so the group keeps its place.
            for (std::size_t start = 0; go_on && start + length <= group.size(); ++start) {
                auto slice_begin = group.begin() + static_cast<std::ptrdiff_t>(start);
                auto slice_end = slice_begin + static_cast<std::ptrdiff_t>(length);
                std::vector<Entry> remainder(group.begin(), slice_begin);
                remainder.insert(remainder.end(), slice_end, group.end());
                groups[i] = std::move(remainder);
                chosen.emplace_back(slice_begin, slice_end);
                go_on = visit_splits(groups, rest, chosen, visit);
                chosen.pop_back();
            }
            groups[i] = group;
        }
        if (!go_on) return false;
    }
    return true;
}

}  // namespace detail

// Calls visit(assignment) for every assignment of chunks of `groups` to `lengths`, in order:
// chunk k holds lengths[k] consecutive entries of one group, and no entry serves twice.
// Equal groups give repeated assignments. `visit` returns false to stop. The lengths must
// not be negative.
template <typename Entry, typename Visit>
void for_each_split(Chunks<Entry> groups, std::span<const int> lengths, Visit visit) {
    Chunks<Entry> chosen;
    detail::visit_splits(groups, lengths, chosen, visit);
}

template <typename Entry>
std::vector<Chunks<Entry>> all_splits(Chunks<Entry> groups, std::span<const int> lengths) {
    std::vector<Chunks<Entry>> results;
    for_each_split<Entry>(std::move(groups), lengths, [&results](const Chunks<Entry>& assignment) {
        results.push_back(assignment);
        return true;
    });
    return results;
}

// The first assignment, or no chunks when there is none.
template <typename Entry>
Chunks<Entry> first_split(Chunks<Entry> groups, std::span<const int> lengths) {
    Chunks<Entry> first;
    for_each_split<Entry>(std::move(groups), lengths, [&first](const Chunks<Entry>& assignment) {
        first = assignment;
        return false;
    });
    return first;
}

}  // namespace quorv::rules
