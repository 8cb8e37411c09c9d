// QuorvCode.adgate: the advertisement bridge of the mobile builds.
//
// Each call goes to the native advertisement class of the running platform: through the
// Java bridge on Android, the Objective-C bridge on iOS. Desktop builds show no
// advertisements, so there the calls refuse with a RuntimeError.
#include <pybind11/pybind11.h>

#include <stdexcept>
#include <string>
#include <utility>

namespace py = pybind11;

namespace {

constexpr const char* kAndroidClass = "org.quorvan.ads.AdGate";
constexpr const char* kIosClass = "QuorvanAdGate";

// Only the class-level calls are used; no instance is made.
struct AdBridge {};

// The platform's native class, looked up at each call (the bridges cache classes themselves).
py::object native_bridge() {
    const std::string platform = py::str(py::module_::import("kivy.utils").attr("platform"));
    if (platform == "android") return py::module_::import("jnius").attr("autoclass")(kAndroidClass);
    if (platform == "ios") return py::module_::import("pyobjus").attr("autoclass")(kIosClass);
    throw std::runtime_error("The advertisement bridge runs on Android and iOS only, not on " + platform + ".");
}

template <typename... Args>
py::object forward(const char* operation, Args&&... args) {
    return native_bridge().attr(operation)(std::forward<Args>(args)...);
}

}  // namespace

PYBIND11_MODULE(adgate, m) {
    m.doc() = "The advertisement bridge of the Android and iOS builds.";
    py::class_<AdBridge>(m, "QuorvanAdMobBridge", "Class-level calls into the native advertisement layer.")
        .def_static("initialize", [](bool debug_eea) { return forward("initialize", debug_eea); },
                    py::kw_only(), py::arg("debug_eea") = false, "Starts the advertisement service once.")
        .def_static("preloadRewarded", [](py::object unit_id) { return forward("preloadRewarded", unit_id); },
                    py::arg("unit_id"), "Loads a rewarded advertisement of the given unit.")
        .def_static("preloadInterstitial", [](py::object unit_id) { return forward("preloadInterstitial", unit_id); },
                    py::arg("unit_id"), "Loads an interstitial advertisement of the given unit.")
        .def_static("showRewarded", [] { return forward("showRewarded"); },
                    "Shows the loaded rewarded advertisement; it then runs on its own.")
        .def_static("isRewardedShowing", [] { return py::bool_(forward("isRewardedShowing")); },
                    "True while a rewarded advertisement is on screen.")
        .def_static("wasRewardEarned", [] { return py::bool_(forward("wasRewardEarned")); },
                    "True once the viewer has earned the reward of the last rewarded advertisement.")
        .def_static("resetRewardState", [] { return forward("resetRewardState"); },
                    "Forgets the earned reward.")
        .def_static("isInterstitialReady", [] { return py::bool_(forward("isInterstitialReady")); },
                    "True while an interstitial advertisement is loaded.")
        .def_static("clearInterstitial", [] { return forward("clearInterstitial"); },
                    "Drops the loaded interstitial advertisement.")
        .def_static("canRequestAds", [] { return py::bool_(forward("canRequestAds")); },
                    "True when the viewer's consent allows advertisement requests.")
        .def_static("showPrivacyOptionsForm", [] { return forward("showPrivacyOptionsForm"); },
                    "Brings up the platform's privacy options form for advertisements.");
}
