/*
 * Translates between the (rank, suit) pairs of Python and the compact cards of the core.
 * init_card_objects must run first: it makes one tuple per card and fills two tables, one indexed
 * by card code for output and one searched by address for input. Incoming cards are looked up by
 * address and have their texts read only if that fails, so cards handed out earlier come back
 * cheaply. After that setup the tables are only read.
 */
#include "cardrules/card_convert.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace quorv::cardrules {

namespace {

// Tuples are immutable, so one object per card serves every thread and every result. The
// references are held for the life of the process.
std::array<PyObject*, rules::kCardKinds> card_objects{};

// The shared tuples by address, so a card the module handed out is known without reading
// its texts: open addressing over 128 slots.
struct SharedCardSlot {
    PyObject* object = nullptr;
    std::uint8_t code = 0;
};
// Must stay larger than rules::kCardKinds: a search for an unknown object ends only at an empty
// slot, so a full table would make it loop forever.
constexpr std::size_t kSharedCardSlots = 128;
std::array<SharedCardSlot, kSharedCardSlots> shared_cards{};

// The low four bits are dropped because object addresses are usually multiples of 16 and would
// crowd into few slots. Address 0x1230 gives 0x123 = 291, and 291 % 128 = slot 35.
std::size_t shared_card_slot(PyObject* object) {
    return (reinterpret_cast<std::uintptr_t>(object) >> 4) % kSharedCardSlots;
}

// Comparing addresses is enough because the shared tuples are never freed, so no other object can
// take over one of their addresses. The search steps past occupied slots and wraps at the end.
std::optional<Card> shared_card(PyObject* object) {
    for (std::size_t slot = shared_card_slot(object);; slot = (slot + 1) % kSharedCardSlots) {
        const SharedCardSlot& entry = shared_cards[slot];
        if (entry.object == object) return Card::from_code(entry.code);
        if (entry.object == nullptr) return std::nullopt;
    }
}

[[noreturn]] void throw_not_a_card(py::handle value) {
    throw py::value_error("not a card: " + py::repr(value).cast<std::string>());
}

}  // namespace

// The view points into the str's own UTF-8 buffer and is valid only while that str lives. A str
// that cannot be encoded, such as one with a lone surrogate, raises.
std::optional<std::string_view> text_of(py::handle value) {
    if (!PyUnicode_Check(value.ptr())) return std::nullopt;
    Py_ssize_t size = 0;
    const char* data = PyUnicode_AsUTF8AndSize(value.ptr(), &size);
    if (data == nullptr) throw py::error_already_set();
    return std::string_view(data, static_cast<std::size_t>(size));
}

void init_card_objects() {
    for (int code = 0; code < rules::kCardKinds; ++code) {
        Card card = Card::from_code(static_cast<std::uint8_t>(code));
        std::string_view rank = rules::rank_text(card.rank());
        std::string_view suit = rules::card_suit_text(card);
        py::tuple pair = py::make_tuple(py::str(rank.data(), rank.size()), py::str(suit.data(), suit.size()));
        PyObject* object = pair.release().ptr();
        card_objects[static_cast<std::size_t>(code)] = object;
        // Insertion has to probe in the same order as shared_card: if slot 35 is taken, the entry
        // goes to 36, where the search looks next.
        std::size_t slot = shared_card_slot(object);
        while (shared_cards[slot].object != nullptr) slot = (slot + 1) % kSharedCardSlots;
        shared_cards[slot] = {object, static_cast<std::uint8_t>(code)};
    }
}

std::optional<Card> parse_card(py::handle value) {
    PyObject* object = value.ptr();
    if (std::optional<Card> shared = shared_card(object)) return shared;
    PyObject* rank = nullptr;
    PyObject* suit = nullptr;
    // Subclasses of tuple and list are accepted too. The elements are borrowed from the pair,
    // which outlives the text views taken from them.
    if (PyTuple_Check(object) && PyTuple_GET_SIZE(object) == 2) {
        rank = PyTuple_GET_ITEM(object, 0);
        suit = PyTuple_GET_ITEM(object, 1);
    } else if (PyList_Check(object) && PyList_GET_SIZE(object) == 2) {
        rank = PyList_GET_ITEM(object, 0);
        suit = PyList_GET_ITEM(object, 1);
    } else {
        return std::nullopt;
    }
    std::optional<std::string_view> rank_text = text_of(rank);
    std::optional<std::string_view> suit_text = text_of(suit);
    if (!rank_text || !suit_text) return std::nullopt;
    return rules::card_from_texts(*rank_text, *suit_text);
}

py::list suits_to_py() {
    py::list suits;
    for (rules::Suit suit : rules::kSuits) suits.append(text_to_py(rules::suit_text(suit)));
    return suits;
}

Card card_from_py(py::handle value) {
    std::optional<Card> card = parse_card(value);
    if (!card) throw_not_a_card(value);
    return *card;
}

// Reads the rank without parse_card, so the suit is not checked and a one-element pair will do. An
// empty pair or a rank that is not a str raises ValueError.
int card_points(py::handle card) {
    PyObject* object = card.ptr();
    PyObject* rank = nullptr;
    if (PyTuple_Check(object) && PyTuple_GET_SIZE(object) > 0) rank = PyTuple_GET_ITEM(object, 0);
    if (PyList_Check(object) && PyList_GET_SIZE(object) > 0) rank = PyList_GET_ITEM(object, 0);
    std::optional<std::string_view> rank_text = rank ? text_of(rank) : std::nullopt;
    if (!rank_text) throw_not_a_card(card);
    std::optional<rules::Rank> parsed = rules::rank_from_text(*rank_text);
    return parsed ? rules::rank_points(*parsed) : 0;
}

Cards cards_from_py(py::handle sequence) {
    // A value that cannot be iterated raises TypeError with this text. One bad element fails the
    // whole conversion with ValueError.
    py::object items = py::reinterpret_steal<py::object>(PySequence_Fast(sequence.ptr(), "expected a list of cards"));
    if (!items) throw py::error_already_set();
    const Py_ssize_t size = PySequence_Fast_GET_SIZE(items.ptr());
    PyObject** elements = PySequence_Fast_ITEMS(items.ptr());
    Cards cards;
    cards.reserve(static_cast<std::size_t>(size));
    for (Py_ssize_t i = 0; i < size; ++i) cards.push_back(card_from_py(elements[i]));
    return cards;
}

void require_list(py::handle value, const char* argument) {
    if (!PyList_Check(value.ptr())) {
        throw py::type_error(std::string(argument) + " must be a list, not " +
                             py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
    }
}

Cards cards_from_list(py::handle value, const char* argument) {
    require_list(value, argument);
    return cards_from_py(value);
}

py::object card_to_py(Card card) {
    return py::reinterpret_borrow<py::object>(card_objects[card.code()]);
}

py::list cards_to_py(std::span<const Card> cards) {
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(cards.size()));
    if (list == nullptr) throw py::error_already_set();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        PyObject* item = card_objects[cards[i].code()];
        // PyList_SET_ITEM takes over a reference. Without this increment each list would use up
        // one of the table's own, and the shared tuple would in the end be freed while still in
        // use.
        Py_INCREF(item);
        PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), item);
    }
    return py::reinterpret_steal<py::list>(list);
}

// Both handles are borrowed from the entry, so it must stay alive and unchanged while they are
// used. Neither part is checked here.
TrickEntry trick_entry(py::handle entry) {
    PyObject* object = entry.ptr();
    if (PyTuple_Check(object) && PyTuple_GET_SIZE(object) == 2) {
        return {PyTuple_GET_ITEM(object, 0), PyTuple_GET_ITEM(object, 1)};
    }
    if (PyList_Check(object) && PyList_GET_SIZE(object) == 2) return {PyList_GET_ITEM(object, 0), PyList_GET_ITEM(object, 1)};
    throw py::value_error("a trick entry must be a pair (player id, play), not " + py::repr(entry).cast<std::string>());
}

rules::TrumpSettings trump_from_py(py::handle trump_suit, py::handle trump_rank) {
    rules::TrumpSettings settings;
    if (std::optional<std::string_view> suit = text_of(trump_suit)) {
        if (std::optional<rules::Suit> plain = rules::plain_suit_from_text(*suit)) {
            settings.kind = rules::TrumpSuitKind::Suit;
            settings.suit = *plain;
        } else if (*suit == "BJ" || *suit == "RJ") {
            // A joker code sets a kind of its own, unlike an unknown text, which keeps the
            // default. A joker given as trump rank is ignored and leaves the rank unset.
            settings.kind = rules::TrumpSuitKind::NoTrumpSuit;
        }
    }
    if (std::optional<std::string_view> rank = text_of(trump_rank)) {
        std::optional<rules::Rank> parsed = rules::rank_from_text(*rank);
        if (parsed && *parsed != rules::Rank::BlackJoker && *parsed != rules::Rank::RedJoker) settings.rank = parsed;
    }
    return settings;
}

}  // namespace quorv::cardrules
