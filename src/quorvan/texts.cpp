/*
 * Picks a row's English or Chinese text by comparing the language with "CHN"; any other value,
 * None included, gives English.
 */
#include "quorvan/texts.hpp"

#include "quorvan/module_state.hpp"

namespace quorv::quorvan {

bool is_chinese() { return global("language").equal(py::str("CHN")); }

py::str localized(const Bilingual& text) { return in_language(text, global("language")); }

py::str in_language(const Bilingual& text, const py::object& language) {
    return py::str(language.equal(py::str("CHN")) ? text.chn : text.eng);
}

}  // namespace quorv::quorvan
