/*
 * Finds pairs and tractors in a set of cards, and cuts groups of cards into pieces of wanted
 * lengths. The pair functions convert the cards, run the rules and convert the result back. The
 * cutting functions do not interpret the entries: groups_from_py numbers them, the rules rearrange
 * those numbers, and assignment_to_py puts the original Python objects back in their place. This
 * is also what lets the full split search run without the GIL.
 */
#include "cardrules/card_convert.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/registration.hpp"
#include "core/rules/pairs.hpp"
#include "core/rules/tractor_split.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::cardrules {

namespace {

using Chunks = rules::Chunks<std::size_t>;

py::list pairs_to_py(const rules::PairStructure& structure) { return cards_to_py(structure.pairs()); }

py::list tractors_to_py(const rules::PairStructure& structure) {
    py::list tractors;
    // Each tractor is only a reference into the structure, so its cards are fetched through
    // cards_of while the structure is alive.
    for (rules::Tractor tractor : structure.tractors()) tractors.append(cards_to_py(structure.cards_of(tractor)));
    return tractors;
}

py::list get_pairs(const py::handle& cards, const py::handle& trump_suit, const py::handle& trump_rank) {
    return pairs_to_py(rules::find_pairs_tractors(cards_from_py(cards), trump_rules(trump_suit, trump_rank)));
}

py::list get_pairs_duplicated(const py::handle& cards, const py::handle& trump_suit, const py::handle& trump_rank) {
    return cards_to_py(rules::pairs_duplicated(cards_from_py(cards), trump_rules(trump_suit, trump_rank)));
}

py::tuple get_pairs_tractors(const py::handle& cards, const py::handle& trump_suit, const py::handle& trump_rank) {
    // One search serves both lists, so the pairs and the tractors returned come from the same
    // structure.
    rules::PairStructure structure = rules::find_pairs_tractors(cards_from_py(cards), trump_rules(trump_suit, trump_rank));
    return py::make_tuple(pairs_to_py(structure), tractors_to_py(structure));
}

// Groups of any entries, held as positions into one flat list of the entries.
struct Groups {
    // A position is an index into this vector, so its order and contents must stay unchanged until
    // the last assignment is converted.
    std::vector<py::object> entries;
    Chunks positions;
};

Groups groups_from_py(const py::handle& groups, const char* argument) {
    require_list(groups, argument);
    Groups result;
    for (py::handle group : groups) {
        // The chunk is added before its entries are read, so an empty group still keeps its place.
        // For [[a, b], [c]] the entries become a, b, c and the positions [[0, 1], [2]].
        std::vector<std::size_t>& positions = result.positions.emplace_back();
        for (py::handle entry : group) {
            positions.push_back(result.entries.size());
            // Takes a reference of its own, because the entry must outlive the iteration that
            // produced it.
            result.entries.push_back(py::reinterpret_borrow<py::object>(entry));
        }
    }
    return result;
}

std::vector<int> lengths_from_py(const py::handle& lengths) {
    require_list(lengths, "lengths");
    std::vector<int> result;
    for (py::handle length : lengths) {
        // Refuses floats and other types before the cast, so 2.0 is a TypeError. A bool passes,
        // since bool is a subclass of int in Python, and counts as 0 or 1.
        if (!PyLong_Check(length.ptr())) throw py::type_error("lengths must hold whole numbers");
        int value = length.cast<int>();
        if (value < 0) throw py::value_error("lengths must not be negative");
        result.push_back(value);
    }
    return result;
}

py::list assignment_to_py(const Chunks& chunks, const Groups& groups) {
    py::list assignment;
    for (const std::vector<std::size_t>& chunk : chunks) {
        py::list entries;
        // Looks the entry up by position, not by value, so two equal cards remain separate
        // objects: with entries a, b, c the chunk [2, 0] gives [c, a].
        for (std::size_t position : chunk) entries.append(groups.entries[position]);
        assignment.append(entries);
    }
    return assignment;
}

py::list split_tractor_by_lengths(const py::handle& response_tractors, const py::handle& lengths) {
    Groups groups = groups_from_py(response_tractors, "response_tractors");
    std::vector<int> wanted = lengths_from_py(lengths);
    std::vector<Chunks> assignments;
    {
        toolkit::ReleasedGil release;
        // Moves out the positions only. The entries stay in groups, untouched while the GIL is
        // released, and are needed below to translate every assignment.
        assignments = rules::all_splits(std::move(groups.positions), wanted);
    }
    py::list results;
    for (const Chunks& assignment : assignments) {
        results.append(assignment_to_py(assignment, groups));
    }
    return results;
}

py::list find_tractor_follow_response(const py::handle& lead_tractors, const py::handle& candidate_tractors) {
    require_list(lead_tractors, "lead_tractors");
    Groups groups = groups_from_py(candidate_tractors, "candidate_tractors");
    std::vector<int> lengths;
    // Just the size of each lead tractor matters here; lead tractors of 2 and 3 entries ask for
    // the lengths [2, 3].
    for (py::handle tractor : lead_tractors) lengths.push_back(static_cast<int>(py::len(tractor)));
    // No chunks from first_split means an empty list for the caller, not None.
    return assignment_to_py(rules::first_split(groups.positions, lengths), groups);
}

}  // namespace

void register_pairs(py::module_& m) {
    def_public(m, "get_pairs", &get_pairs, py::arg("cards"), py::arg("trump_suit"), py::arg("trump_rank"),
               "Each card held twice, listed once, in display order.");
    def_public(m, "get_pairs_duplicated", &get_pairs_duplicated, py::arg("cards"), py::arg("trump_suit"),
               py::arg("trump_rank"), "Each card held twice, listed twice in a row, in display order.");
    def_public(m, "get_pairs_tractors", &get_pairs_tractors, py::arg("cards"), py::arg("trump_suit"),
               py::arg("trump_rank"), "The pairs and the tractors among them, as (pairs, tractors).");
    def_public(m, "split_tractor_by_lengths", &split_tractor_by_lengths, py::arg("response_tractors"),
               py::arg("lengths"), "Every assignment of pieces of the groups to the lengths, in order.");
    def_public(m, "find_tractor_follow_response", &find_tractor_follow_response, py::arg("lead_tractors"),
               py::arg("candidate_tractors"),
               "The first cut of the candidate tractors to the lead tractors' lengths, or an empty list.");
}

}  // namespace quorv::cardrules
