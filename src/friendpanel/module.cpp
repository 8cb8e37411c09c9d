// QuorvCode.friendpanel: the friends panel over the game table, its rows and the referral mail.
#include <pybind11/pybind11.h>

#include <string>

#include "friendpanel/friendpanel.hpp"
#include "toolkit/deployment_file.hpp"
#include "toolkit/module_imports.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::friendpanel {

// Once the module is loaded, the import is only a lookup in sys.modules. A name that is not bound
// raises AttributeError.
py::object module_name(const char* name) { return py::module_::import(kModuleName).attr(name); }

// The value goes through str(), so None becomes "None" and matches neither language; both tests
// can be false at once.
bool is_chinese(const py::handle& language) { return py::str(language).equal(py::str("CHN")); }

bool is_english(const py::handle& language) { return py::str(language).equal(py::str("ENG")); }

// Any language other than "CHN" gets English, even one that is_english rejects. The result is one
// of the two pointers passed in, not a copy.
const char* pick(const py::handle& widget, const char* english, const char* chinese) {
    return is_chinese(widget.attr("language")) ? chinese : english;
}

py::str text_of(const py::handle& value) {
    // Without this case str() would show the word "None".
    if (value.is_none()) return py::str("");
    return py::str(value);
}

// A new dict at each call, so widgets do not share one hint that a change would alter for all.
py::dict centred() {
    py::dict hint;
    hint["center_x"] = 0.5;
    hint["center_y"] = 0.5;
    return hint;
}

py::dict centred_vertically() {
    py::dict hint;
    hint["center_y"] = 0.5;
    return hint;
}

// Must run before the declare functions: they and module_name find these classes as attributes of
// this module.
void take_module_names(py::module_& m) {
    using toolkit::take_names;
    take_names(m, "kivy.uix.boxlayout", {"BoxLayout"});
    take_names(m, "kivy.uix.gridlayout", {"GridLayout"});
    take_names(m, "kivy.uix.scrollview", {"ScrollView"});
    take_names(m, "kivy.uix.label", {"Label"});
    take_names(m, "kivy.uix.popup", {"Popup"});
    take_names(m, "kivy.metrics", {"dp"});
    take_names(m, "kivy.graphics", {"Color", "Rectangle"});
    take_names(m, "kivy.properties", {"ObjectProperty", "StringProperty", "BooleanProperty", "NumericProperty",
                                      "ListProperty", "DictProperty"});
    take_names(m, "kivy.clock", {"Clock"});
    py::module_ widgetset = toolkit::import_sibling(m, "widgetset");
    for (const char* name : {"RoundedButtonImg", "RoundedLabel", "RoundedInput", "ScalableCheckBox"}) {
        m.attr(name) = widgetset.attr(name);
    }
    m.attr("PLAT_FORM") = py::module_::import("kivy.utils").attr("platform");
    m.attr("logger") = toolkit::python_logger();
    m.attr("bind_debounced_once") = toolkit::import_sibling(m, "quietbind").attr("bind_debounced_once");
}

// The page the referral mail points to, a deployment setting; the Chinese mail adds "/?lang=zh-hans".
py::str download_page(const py::module_& m) {
    py::dict settings = toolkit::read_deployment_file(toolkit::import_sibling(m, "resfinder").attr("must_find"));
    // get() gives None for a missing key, so the type test below covers a missing setting as well
    // as one that is not a text.
    py::object page = settings.attr("get")(kDownloadPageSetting);
    if (!PyUnicode_Check(page.ptr()) || py::len(page) == 0) {
        // Raised while the module loads, so the import itself fails instead of a later referral
        // mail lacking its address.
        throw py::value_error(std::string(toolkit::kDeploymentFile) + " needs the download page address under \"" +
                              kDownloadPageSetting + "\"");
    }
    return page;
}

}  // namespace quorv::friendpanel

PYBIND11_MODULE(friendpanel, m) {
    namespace fp = quorv::friendpanel;
    m.doc() = "The friends panel: friends, friend requests, open tables and the referral mail.";
    // The names come first because the class declarations read their bases from the module. A
    // missing download page stops the load after the three classes and before the referral mail
    // functions are declared.
    fp::take_module_names(m);
    fp::declare_friend_row(m);
    fp::declare_table_row(m);
    fp::declare_friends_panel(m);
    m.attr("DOWNLOAD_PAGE_URL") = fp::download_page(m);
    fp::declare_referral_mail(m);
}
