// Steps 13 to 16: the platform, the install identity record, the window sizes and the
// device profile.
#include <string>

#include "core/http/header_value.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"
#include "quorvan/tolerant_save.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::startup {

namespace {

// Far above the 36 characters of the id the game makes.
constexpr std::size_t kMaxInstallIdLength = 255;

py::str new_install_id() { return py::str(import_name("uuid", "uuid4")()); }

py::object today_in_utc() {
    py::object utc = import_name("datetime", "timezone").attr("utc");
    return import_name("datetime", "datetime").attr("now")(utc).attr("date")().attr("isoformat")();
}

py::dict new_install_record() {
    py::dict record;
    record["install_id"] = new_install_id();
    record["first_seen"] = today_in_utc();
    record["app_version"] = global("APP_VERSION");
    record["platform"] = global("PLAT_FORM");
    return record;
}

// Sets record[key] to value when it differs; answers whether it did.
bool update_entry(py::dict& record, const char* key, const py::object& value) {
    py::object stored = record.attr("get")(key);
    if (stored.equal(value)) return false;
    record[key] = value;
    return true;
}

// An id the game can send: it goes in request bodies and as the device header, and the
// server must read the same id in both, so a text of a header's length that a header
// carries as it is. Every id the game makes (36 lower-case hexadecimal digits and hyphens)
// is one.
bool is_usable_install_id(const py::handle& value) {
    return is_text_within(value, kMaxInstallIdLength) && core::http::is_sendable_header_value(value.cast<std::string>());
}

// A stored record keeps its id, its first-seen date, its key order and any further keys.
// Missing keys are filled in; an id the game cannot send is replaced by a new one.
bool refresh_install_record(py::dict& record) {
    bool changed = false;
    if (!record.contains("install_id")) {
        record["install_id"] = new_install_id();
        changed = true;
    } else if (!is_usable_install_id(record["install_id"])) {
        toolkit::log_warning("The install record's install_id is not usable; a new one replaces it.");
        record["install_id"] = new_install_id();
        changed = true;
    }
    if (!record.contains("first_seen")) {
        record["first_seen"] = today_in_utc();
        changed = true;
    }
    changed |= update_entry(record, "app_version", global("APP_VERSION"));
    changed |= update_entry(record, "platform", global("PLAT_FORM"));
    return changed;
}

void save_install_record(const py::dict& record) {
    save_or_warn("the install record", [&] { global("save_install_meta")(record); });
}

void probe_android(py::module_& m) {
    py::object autoclass = import_name("jnius", "autoclass");
    m.attr("autoclass") = autoclass;
    py::object python_activity = autoclass("org.kivy.android.PythonActivity");
    m.attr("PythonActivity") = python_activity;
    py::object activity = python_activity.attr("mActivity");
    m.attr("activity") = activity;
    py::object resources = activity.attr("getResources")();
    m.attr("resources") = resources;
    py::object cfg = resources.attr("getConfiguration")();
    m.attr("cfg") = cfg;
    const bool tablet = cfg.attr("smallestScreenWidthDp").cast<double>() >= 500;
    m.attr("DEVICE_TYPE") = tablet ? "tablet" : "phone";
}

void probe_ios(py::module_& m) {
    py::object autoclass = import_name("pyobjus", "autoclass");
    m.attr("autoclass") = autoclass;
    m.attr("NSUserDefaults") = autoclass("NSUserDefaults");
    py::object ui_device = autoclass("UIDevice");
    m.attr("UIDevice") = ui_device;
    py::object device = ui_device.attr("currentDevice")();
    m.attr("device") = device;
    py::object idiom_attr = py::getattr(device, "userInterfaceIdiom", py::int_(0));
    m.attr("idiom_attr") = idiom_attr;
    py::object idiom = PyCallable_Check(idiom_attr.ptr()) ? idiom_attr() : idiom_attr;
    m.attr("idiom") = idiom;
    m.attr("DEVICE_TYPE") = idiom.equal(py::int_(1)) ? "tablet" : "phone";
}

}  // namespace

void name_platform(py::module_& m) {
    m.attr("PLAT_FORM") = import_name("kivy.utils", "platform");
    log_info_line(py::str("==== Platform: ") + py::str(global("PLAT_FORM")) + py::str(" ===="));
}

// A file that cannot be read back as a record starts a new one, as on a first start, and says
// so; one that cannot be written leaves the record to this run.
void keep_install_identity(py::module_& m) {
    const bool stored_before = import_name("os.path", "exists")(global("meta_data_path")()).cast<bool>();
    py::object stored = stored_before ? global("load_install_meta")() : py::none();
    if (py::isinstance<py::dict>(stored)) {
        py::dict record = stored;
        m.attr("install_meta") = record;
        if (refresh_install_record(record)) save_install_record(record);
    } else {
        if (stored_before) toolkit::log_warning("The install record is not usable; a new one replaces it.");
        py::dict record = new_install_record();
        m.attr("install_meta") = record;
        save_install_record(record);
    }
    m.attr("INSTALL_ID") = global("install_meta").attr("get")("install_id");
}

void set_window_sizes(py::module_& m) {
    take_names(m, "kivy.metrics", {"dp", "sp"});
    py::object dp = global("dp");
    py::tuple desired = py::make_tuple(dp(1600), dp(1200));
    py::tuple initial = py::make_tuple(dp(800), dp(600));
    m.attr("DESIRED_WINDOW_SIZE") = desired;
    m.attr("INITIAL_WINDOW_SIZE") = initial;
    m.attr("RUNNING_WINDOW_SIZE") = py::make_tuple(800, 600);
    m.attr("SIZE_SCALE") = initial[0].cast<double>() / desired[0].cast<double>();
}

void set_device_profile(py::module_& m) {
    m.attr("DEVICE_TYPE") = "desktop";
    const std::string platform = py::str(global("PLAT_FORM"));
    const bool is_mobile = platform == "android" || platform == "ios";
    m.attr("IS_MOBILE") = is_mobile;
    if (is_mobile) m.attr("NO_AUDIO_DRIVER") = false;
    m.attr("IS_ANDROID") = platform == "android";
    m.attr("IS_IOS") = platform == "ios";
    if (platform == "android") {
        probe_android(m);
    } else if (platform == "ios") {
        probe_ios(m);
    }
    if (global("DEVICE_TYPE").equal(py::str("tablet"))) m.attr("SIZE_SCALE") = 0.9;
    log_info_line(py::str("==== Device type: ") + py::str(global("DEVICE_TYPE")) + py::str(", Mobile: ") +
                  py::str(global("IS_MOBILE")) + py::str(", Scale factor: ") + py::str(global("SIZE_SCALE")) +
                  py::str(" ===="));
}

}  // namespace quorv::quorvan::startup
