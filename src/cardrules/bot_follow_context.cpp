/*
 * Keeps a follower's situation in two forms: a Python record that stores the given objects
 * untouched, and a C++ record converted from it for the core. The array of field names sets the
 * order in which values are stored, compared, hashed and printed, and the constructor has to list
 * its values in that same order. New Python records are made through the class found in the
 * module, so registration has to come first.
 */
#include "cardrules/bot_follow_context.hpp"

#include <string>

#include "cardrules/bot_convert.hpp"
#include "cardrules/exports.hpp"

namespace quorv::cardrules {

namespace {

constexpr std::size_t kFieldCount = kFollowContextFields.size();

py::object follow_context_class() { return module_attr("FollowContext"); }

}  // namespace

// Equality and hash both go through this tuple, so they cover the same values and equal records
// get equal hashes.
py::tuple PyFollowContext::as_tuple() const {
    py::tuple values(kFieldCount);
    for (std::size_t i = 0; i < kFieldCount; ++i) values[i] = fields[i];
    return values;
}

// `fields` must be in the order of kFollowContextFields, because each value gets its name by
// position. The names are then passed as keywords, the only form the constructor accepts.
py::object make_follow_context(const std::array<py::object, kFieldCount>& fields) {
    py::dict kwargs;
    for (std::size_t i = 0; i < kFieldCount; ++i) kwargs[kFollowContextFields[i]] = fields[i];
    return follow_context_class()(**kwargs);
}

// Reads attributes by name, so any object that has them will do; a missing one raises
// AttributeError.
CoreFollowContext::CoreFollowContext(const py::handle& context) {
    auto get = [&](const char* name) { return py::getattr(context, name); };
    bots::FollowContext& c = record_;
    trick_ = trick_from_py(get("trick"));
    // The record is pointed at the member, not at the temporary returned by the conversion, and
    // the two card fields below work the same way. A copied object would hold a record that still
    // views the first one's members, which is why copying is deleted.
    c.trick = trick_;
    c.lead_player = get("lead_player").cast<int>();
    lead_cards_ = cards_from_py(get("lead_cards"));
    c.lead_cards = lead_cards_;
    c.lead_pattern = pattern_from_py(get("lead_pattern"));
    // An unknown suit raises ValueError here, whereas an unknown pattern becomes an empty optional
    // and an unknown `matched_suit` becomes FollowTag::None.
    c.lead_suit = effective_suit_from_py(get("lead_suit"));
    c.required_count = get("required_count").cast<int>();
    c.matched_suit = follow_tag_from_py(get("matched_suit"));
    c.matched_pattern = py::bool_(get("matched_pattern")).cast<bool>();
    c.current_winner = get("current_winner").cast<int>();
    current_winner_cards_ = cards_from_py(get("current_winner_cards"));
    c.current_winner_cards = current_winner_cards_;
    c.current_trick_score = get("current_trick_score").cast<int>();
    c.is_last_player = py::bool_(get("is_last_player")).cast<bool>();
    c.partner_is_strong = py::bool_(get("partner_is_strong")).cast<bool>();
    c.partner_is_lead = py::bool_(get("partner_is_lead")).cast<bool>();
    c.has_strong_lead = py::bool_(get("has_strong_lead")).cast<bool>();
    c.must_beat = py::bool_(get("must_beat")).cast<bool>();
}

void register_follow_context(py::module_& m) {
    auto cls = py::class_<PyFollowContext>(m, "FollowContext",
                                           "Immutable record of a following bot's situation in the trick.");
    // The values fill `fields` by position, so this order must match kFollowContextFields. All
    // parameters have the same type, so the compiler would not notice two swapped ones; the
    // properties would simply return each other's values.
    cls.def(py::init([](py::object trick, py::object lead_player, py::object lead_cards, py::object lead_pattern,
                        py::object lead_suit, py::object required_count, py::object matched_suit,
                        py::object matched_pattern, py::object current_winner, py::object current_winner_cards,
                        py::object current_trick_score, py::object is_last_player, py::object partner_is_strong,
                        py::object partner_is_lead, py::object has_strong_lead, py::object must_beat) {
                return PyFollowContext{{trick, lead_player, lead_cards, lead_pattern, lead_suit, required_count,
                                        matched_suit, matched_pattern, current_winner, current_winner_cards,
                                        current_trick_score, is_last_player, partner_is_strong, partner_is_lead,
                                        has_strong_lead, must_beat}};
            }),
            py::kw_only(), py::arg("trick"), py::arg("lead_player"), py::arg("lead_cards"), py::arg("lead_pattern"),
            py::arg("lead_suit"), py::arg("required_count"), py::arg("matched_suit"), py::arg("matched_pattern"),
            py::arg("current_winner"), py::arg("current_winner_cards"), py::arg("current_trick_score"),
            py::arg("is_last_player"), py::arg("partner_is_strong"), py::arg("partner_is_lead"),
            py::arg("has_strong_lead"), py::arg("must_beat"));
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        // `i` is captured by value because the getter is called long after the loop has ended.
        cls.def_property_readonly(kFollowContextFields[i],
                                  [i](const PyFollowContext& self) { return self.fields[i]; });
    }
    cls.def("__eq__", [](const PyFollowContext& self, const py::object& other) -> py::object {
        // NotImplemented lets Python try the other operand's comparison, so == with an unrelated
        // type ends in False rather than an error.
        if (!py::isinstance<PyFollowContext>(other)) return py::reinterpret_borrow<py::object>(Py_NotImplemented);
        return py::bool_(self.as_tuple().equal(other.cast<const PyFollowContext&>().as_tuple()));
    });
    // A tuple hashes its elements, so a record holding a list, for example as its trick, raises
    // TypeError here although it can still be compared.
    cls.def("__hash__", [](const PyFollowContext& self) { return py::hash(self.as_tuple()); });
    cls.def("__repr__", [](const PyFollowContext& self) {
        std::string text = "FollowContext(";
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (i) text += ", ";
            text += kFollowContextFields[i];
            text += '=';
            text += py::repr(self.fields[i]).cast<std::string>();
        }
        return text + ")";
    });
}

}  // namespace quorv::cardrules
