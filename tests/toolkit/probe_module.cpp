// _toolkit_probe: a Kivy widget and a few helpers built with the toolkit, for the tests.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/module_state.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/shown_text.hpp"
#include "toolkit/sliced_fill.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/ui_thread.hpp"

namespace py = pybind11;
namespace tk = quorv::toolkit;

namespace {

py::object kivy(const char* module, const char* name) { return py::module_::import(module).attr(name); }

// Copies the widget's position and size to its rectangle and counts the call. Kivy hands a
// property callback the instance and the new value; args takes them and they go unused.
void redraw(py::object self, const py::args&) {
    py::object rect = self.attr("_rect");
    rect.attr("pos") = self.attr("pos");
    rect.attr("size") = self.attr("size");
    self.attr("redraw_count") = self.attr("redraw_count").cast<int>() + 1;
}

// tag is taken from kwargs before these go to the base constructors. The canvas work follows
// super_init because Kivy's widget constructor creates the canvas. Binding comes last, since
// _redraw needs _rect and redraw_count; a pos or size given as a keyword is set before that, so it
// does not count as a redraw.
void init_probe(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object tag = tk::pop_keyword(kwargs, "tag", py::str("untagged"));
    super_init(self, kwargs);
    self.attr("tag") = tag;
    self.attr("press_count") = 0;
    self.attr("redraw_count") = 0;
    py::object canvas = self.attr("canvas").attr("before");
    // Canvas instructions apply in order, so the colour must precede the rectangle it paints, here
    // in opaque red.
    canvas.attr("add")(kivy("kivy.graphics", "Color")(1, 0, 0, 1));
    py::object rect = kivy("kivy.graphics", "Rectangle")();
    canvas.attr("add")(rect);
    self.attr("_rect") = rect;
    py::dict watch;
    watch["pos"] = tk::method_ref(self, "_redraw");
    watch["size"] = tk::method_ref(self, "_redraw");
    self.attr("bind")(**watch);
}

py::object build_probe_button() {
    // ButtonBehavior stands before FloatLayout so that its touch handling comes first in the
    // method resolution order, as Kivy's behaviours need.
    tk::ClassBuilder builder("ProbeButton", "_toolkit_probe",
                             {kivy("kivy.uix.behaviors", "ButtonBehavior"), kivy("kivy.uix.floatlayout", "FloatLayout")});
    // Kivy properties work only as attributes of the class, so caption is added here and not in
    // init_probe.
    builder.attribute("caption", kivy("kivy.properties", "StringProperty")("none"))
        .attribute("KIND", py::str("probe"))
        .init(&init_probe)
        .method("_redraw", &redraw)
        .method("on_press", [](py::object self) {
            self.attr("press_count") = self.attr("press_count").cast<int>() + 1;
        })
        .method("describe", [](py::object self, const std::string& prefix, int times) {
            // With caption "none", describe("a-", times=2) gives "a-nonea-none"; zero or negative
            // times gives an empty string.
            std::string out;
            for (int i = 0; i < times; ++i) out += prefix + self.attr("caption").cast<std::string>();
            return out;
        }, py::arg("self"), py::arg("prefix"), py::kw_only(), py::arg("times") = 1)
        .method("count_args", [](py::object, const py::args& args, const py::kwargs& kwargs) {
            // self is not counted: count_args(1, 2, x=3) gives (2, 1).
            return py::make_tuple(args.size(), kwargs.size());
        })
        .classmethod("make", [](py::object cls, const py::kwargs& kwargs) { return cls(**kwargs); })
        .staticmethod("double", [](double x) { return 2 * x; }, py::arg("x"))
        .accessor("area", [](py::object self) {
            // Worked out from the current size at each read: 50 by 20 gives 1000. The label
            // accessor below keeps no value of its own either; it reads and writes caption.
            py::tuple size = self.attr("size");
            return size[0].cast<double>() * size[1].cast<double>();
        })
        .accessor("label", [](py::object self) { return self.attr("caption"); },
                  [](py::object self, py::object value) { self.attr("caption") = value; });
    return builder.build();
}

// A class with only a cooperative constructor, on any bases.
py::object build_on_bases(const std::string& name, const py::list& bases) {
    std::vector<py::object> base_list;
    // Iteration yields borrowed handles; reinterpret_borrow adds a reference, so the vector owns
    // what it holds.
    for (py::handle base : bases) base_list.push_back(py::reinterpret_borrow<py::object>(base));
    tk::ClassBuilder builder(name, "_toolkit_probe", std::move(base_list));
    builder.init([](py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
        // Unlike in init_probe, tag is set before super_init, so the base constructors can already
        // see it.
        self.attr("tag") = tk::pop_keyword(kwargs, "tag", py::str("untagged"));
        super_init(self, kwargs);
    });
    return builder.build();
}

// Builds one class, then tries to build it again: (the class, the second build's error).
py::tuple build_twice() {
    tk::ClassBuilder builder("Twice", "_toolkit_probe", {tk::object_type()});
    builder.init([](py::object self, py::dict kwargs, const tk::SuperInit& super_init) { super_init(self, kwargs); });
    py::object first = builder.build();
    // Just a logic_error is turned into a result; another exception would go on to the Python
    // caller. None in the second slot means the second build() raised nothing.
    try {
        builder.build();
    } catch (const std::logic_error& error) {
        return py::make_tuple(first, py::str(error.what()));
    }
    return py::make_tuple(first, py::none());
}

// log is passed by value but refers to the same Python list, so the append reaches the caller's
// list. The trailing args absorb what a scheduler adds, such as the elapsed time from Kivy's
// clock.
void record_tick(py::list log, const py::object& label, const py::args&) { log.append(label); }

// Schedules record_tick through the lifetime-safe partial form.
void schedule_record(const py::list& log, const py::object& label, double timeout) {
    py::cpp_function tick(&record_tick, py::name("record_tick"));
    tk::schedule_once(tk::bind_partial(tick, log, label), timeout);
}

void append_to(py::list log, const py::object& value) { log.append(value); }

// A Python thread with a C++ target that posts `count` appends to the UI thread.
py::object post_from_thread(const py::list& log, int count) {
    // Runs on the new thread and leaves the appending to the posted calls. A count of 3 posts 0, 1
    // and 2 in that order; zero or less posts nothing.
    py::cpp_function target([](const py::list& out, int n) {
        py::cpp_function append(&append_to, py::name("append_to"));
        for (int i = 0; i < n; ++i) tk::post_to_ui(tk::bind_partial(append, out, i));
    });
    return tk::start_thread(target, true, py::make_tuple(log, count), std::string("probe-poster"));
}

}  // namespace

PYBIND11_MODULE(_toolkit_probe, m) {
    // The class is built during module initialisation, so importing this module imports Kivy as
    // well.
    m.attr("ProbeButton") = build_probe_button();
    m.attr("setting") = py::str("initial");
    m.def("schedule_record", &schedule_record, py::arg("log"), py::arg("label"), py::arg("timeout") = 0.0);
    m.def("post_from_thread", &post_from_thread, py::arg("log"), py::arg("count"));
    m.def("sleep_released", &tk::sleep_released, py::arg("seconds"));
    // None from Python arrives as an empty optional, a conversion that pybind11/stl.h provides.
    m.def("wait_event", [](py::object event, std::optional<double> timeout) { return tk::wait_event(event, timeout); },
          py::arg("event"), py::arg("timeout") = py::none());
    m.def("read_setting", [] { return tk::module_global("_toolkit_probe", "setting"); });
    m.def("build_on_bases", &build_on_bases, py::arg("name"), py::arg("bases"));
    m.def("build_twice", &build_twice);
    m.def("dp", &tk::dp, py::arg("value"));
    m.def("unless_python_error", [](const py::object& work) -> py::tuple {
        // The flag tells a call that returned None, giving (True, None), from one that ended in a
        // Python error, giving (False, None).
        std::optional<py::object> result = tk::unless_python_error([&] { return work(); });
        if (!result) return py::make_tuple(false, py::none());
        return py::make_tuple(true, *result);
    }, py::arg("work"));
    m.def("log_cards", [](py::object cards) { tk::log_info("Player %s plays %s", 2, cards); }, py::arg("cards"));
    m.def("debug_enabled", [] { return tk::log_enabled(quorv::core::LogLevel::Debug); });
    m.def("log_line", [](const std::string& format, const py::args& args) {
        tk::log_message(quorv::core::LogLevel::Info, format.c_str(), args);
    }, py::arg("format"));
    // pybind11 converts the kind argument of shown_text only because the enum is registered;
    // without this, calls would fail with a TypeError. The values are reached through OutsideText,
    // as export_values() is not called.
    py::enum_<tk::OutsideText>(m, "OutsideText")
        .value("Name", tk::OutsideText::Name)
        .value("ChatLine", tk::OutsideText::ChatLine)
        .value("Notice", tk::OutsideText::Notice)
        .value("Figure", tk::OutsideText::Figure)
        .value("Address", tk::OutsideText::Address);
    m.def("shown_text", [](const py::object& value, tk::OutsideText kind) { return tk::shown_text(value, kind); },
          py::arg("value"), py::arg("kind"));
    m.def("fill_in_slices", &tk::fill_in_slices, py::arg("owner"), py::arg("container"), py::arg("items"),
          py::arg("make_widget"), py::arg("per_slice"), py::arg("height"));
    m.def("cancel_fill", &tk::cancel_fill, py::arg("owner"));
    m.def("fill_running", [](const py::object& owner) { return tk::fill_running(owner); }, py::arg("owner"));
    m.def("call_in_background", [](const std::string& name, const py::object& call, const py::object& on_result,
                                   const py::object& on_error, const py::object& lane, const py::object& owner,
                                   bool ends_with_session) {
        // The braces group the two callbacks, then the owner with its session flag. on_result and
        // on_error share one type, so swapping them would still compile.
        tk::call_in_background(name.c_str(), call, {on_result, on_error}, lane, {owner, ends_with_session});
    }, py::arg("name"), py::arg("call"), py::arg("on_result") = py::none(), py::arg("on_error") = py::none(),
          py::arg("lane") = py::none(), py::arg("owner") = py::none(), py::arg("ends_with_session") = true);
    m.def("drop_background_calls", &tk::drop_background_calls, py::arg("lane"));
    m.def("end_session_calls", &tk::end_session_calls);
    m.def("sink_write", [](const std::string& text) {
        tk::PythonLogSink sink;
        // Declared after sink, so the GIL is held again before sink is destroyed. text is already
        // a C++ string and can be read without it.
        py::gil_scoped_release release;  // the sink takes the GIL itself
        if (sink.enabled(quorv::core::LogLevel::Warning)) sink.write(quorv::core::LogLevel::Warning, text);
    }, py::arg("text"));
}
