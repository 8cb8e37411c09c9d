#include "quorvan/texts.hpp"

#include "quorvan/module_state.hpp"

namespace quorv::quorvan {

bool is_chinese() { return global("language").equal(py::str("CHN")); }

py::str localized(const Bilingual& text) { return py::str(is_chinese() ? text.chn : text.eng); }

py::str localized_in(const Bilingual& text, const py::handle& language) {
    return py::str(py::str(language).equal(py::str("CHN")) ? text.chn : text.eng);
}

}  // namespace quorv::quorvan
