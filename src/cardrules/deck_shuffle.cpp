#include "cardrules/deck_shuffle.hpp"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/module_imports.hpp"

namespace quorv::cardrules {

namespace {

PYBIND11_CONSTINIT toolkit::HeldModule random_module("random");

// The stock parts of random.Random that the native shuffle stands in for, as the module
// found them when it was imported.
struct StockRandom {
    py::object random_class;
    py::object shuffle;
    py::object randbelow;
    py::object getrandbits;
};

PYBIND11_CONSTINIT py::gil_safe_call_once_and_store<StockRandom> stock_random;

const StockRandom& stock() {
    return stock_random
        .call_once_and_store_result([] {
            py::object random_class = random_module.get().attr("Random");
            return StockRandom{random_class, random_class.attr("shuffle"),
                               random_class.attr("_randbelow_with_getrandbits"),
                               py::module_::import("_random").attr("Random").attr("getrandbits")};
        })
        .get_stored();
}

bool has_own(PyObject* object, const char* name) {
    PyObject** dict = _PyObject_GetDictPtr(object);
    return dict != nullptr && *dict != nullptr && PyDict_GetItemString(*dict, name) != nullptr;
}

// The generator behind `shuffle` when it is the stock bound method of a plain random.Random
// whose draws nobody has replaced; else none.
py::object stock_generator(const py::object& shuffle) {
    if (!PyMethod_Check(shuffle.ptr())) return py::none();
    const StockRandom& parts = stock();
    if (PyMethod_GET_FUNCTION(shuffle.ptr()) != parts.shuffle.ptr()) return py::none();
    auto generator = py::reinterpret_borrow<py::object>(PyMethod_GET_SELF(shuffle.ptr()));
    py::handle cls = py::type::handle_of(generator);
    if (cls.ptr() != parts.random_class.ptr()) return py::none();
    if (py::object(cls.attr("_randbelow")).ptr() != parts.randbelow.ptr() ||
        py::object(cls.attr("getrandbits")).ptr() != parts.getrandbits.ptr()) {
        return py::none();
    }
    if (has_own(generator.ptr(), "_randbelow") || has_own(generator.ptr(), "getrandbits")) return py::none();
    return generator;
}

// The generator's next 32-bit outputs, fetched in batches no larger than the draws still
// certain to come, so the generator never runs ahead of random.shuffle.
class Draws {
public:
    explicit Draws(const py::object& generator) : getrandbits_(generator.attr("getrandbits")) {}

    std::uint32_t next(std::size_t draws_still_certain) {
        if (next_ == words_.size()) fetch(draws_still_certain);
        return words_[next_++];
    }

private:
    // getrandbits(32 * n) is n outputs, the first in the lowest 32 bits.
    void fetch(std::size_t count) {
        py::object bits = getrandbits_(32 * count);
        std::string bytes = py::bytes(bits.attr("to_bytes")(4 * count, "little"));
        words_.assign(count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            for (int b = 3; b >= 0; --b) words_[i] = (words_[i] << 8) | static_cast<unsigned char>(bytes[4 * i + b]);
        }
        next_ = 0;
    }

    py::object getrandbits_;
    std::vector<std::uint32_t> words_;
    std::size_t next_ = 0;
};

// Fisher-Yates from the top, as random.shuffle does it: position i trades with
// _randbelow(i + 1), which draws getrandbits(k) for k = (i + 1).bit_length() until the value
// is below i + 1; getrandbits(k) for k <= 32 is the top k bits of one output. The partners
// depend on the draws alone, so all are drawn before the list is touched.
void shuffle_natively(const py::list& deck, const py::object& generator) {
    const auto size = static_cast<std::size_t>(PyList_GET_SIZE(deck.ptr()));
    if (size < 2) return;
    Draws draws(generator);
    std::vector<std::size_t> partners(size);
    for (std::size_t i = size - 1; i >= 1; --i) {
        const std::uint64_t bound = i + 1;
        const int k = std::bit_width(bound);
        std::uint64_t j = 0;
        do {
            j = draws.next(i) >> (32 - k);
        } while (j >= bound);
        partners[i] = static_cast<std::size_t>(j);
    }
    if (static_cast<std::size_t>(PyList_GET_SIZE(deck.ptr())) != size) throw py::value_error("the deck changed while it was shuffled");
    PyObject** items = reinterpret_cast<PyListObject*>(deck.ptr())->ob_item;
    for (std::size_t i = size - 1; i >= 1; --i) std::swap(items[i], items[partners[i]]);
}

}  // namespace

void keep_stock_random() { (void)stock(); }

void shuffle_deck(const py::object& deck) {
    py::object shuffle = random_module.get().attr("shuffle");
    if (PyList_CheckExact(deck.ptr())) {
        py::object generator = stock_generator(shuffle);
        if (!generator.is_none()) {
            shuffle_natively(py::reinterpret_borrow<py::list>(deck), generator);
            return;
        }
    }
    shuffle(deck);
}

}  // namespace quorv::cardrules
