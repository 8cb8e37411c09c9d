// TabloraApp: the application object. build lays the splash screen in the window and starts
// the start-up thread, which checks the user and the server and then opens the single-player
// screen on the UI thread.
#include "quorvan/app/app.hpp"
#include "quorvan/app/app_members.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/texts.hpp"
#include "quorvan/tolerant_save.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/class_builder.hpp"
#include "toolkit/long_lived_objects.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/threads.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr Bilingual kSoundDeviceTitle{"Sound Device", "声音设备"};
constexpr Bilingual kSoundDeviceMessage{"No audio device found. Sound effects are disabled.",
                                        "未找到音频设备。音效已禁用。"};

// Only kStartupPause is scaled by round::pace() where it is used; the other three are passed on as
// they stand.
constexpr double kFirstRunPause = 0.5;
constexpr double kStartupPause = 1.0;
constexpr double kHandOverDelay = 0.1;
constexpr double kTourDelay = 0.5;

// The first start of an installation takes the device's language and keeps it.
void adopt_device_language() {
    // The global is set first because the settings, the log line and set_gui_language below all
    // read the language back from it. IS_FIRST_TIME_RUN keeps its value here: load_gui_single
    // still reads it later to start the tour.
    set_global("language", global("detect_default_language")());
    py::object params = global("params");
    // params is the object the module itself holds, so both changes count for this session before
    // save_params is called.
    params["first_time_run"] = false;
    params["language"] = global("language");
    save_or_warn("the settings", [&] { global("save_params")(params); });
    py::str language(global("language"));
    log_info_line(py::str("First time run: detected system language as ") + language +
                  py::str(". Set game language to ") + language + py::str("."));
    global("set_gui_language")(language, true);
    // build calls this function directly, so the pause holds up the rest of build, and with it the
    // splash screen.
    toolkit::sleep_released(kFirstRunPause);
}

void add_tour_overlay(py::object& self, py::object& root_layout) {
    // None goes in first so that code reading the attribute while the overlay is being constructed
    // finds a value instead of an AttributeError.
    self.attr("tour_overlay") = py::none();
    py::object overlay = global("TourOverlay")(py::arg("language") = global("language"));
    self.attr("tour_overlay") = overlay;
    // Kivy draws later children on top, so build calls this after adding the screen manager; the
    // overlay then lies above whichever screen is showing. It stays hidden until start_tour hands
    // it over.
    root_layout.attr("add_widget")(overlay);
    overlay.attr("hide")();
}

py::object build(py::object self) {
    self.attr("title") = global("window_title");
    self.attr("icon") = global("icon_file");
    py::object window = global("Window");
    if (!py::bool_(global("IS_MOBILE"))) window.attr("size") = global("RUNNING_WINDOW_SIZE");
    py::object background = global("AppBackground");
    // The clear colour goes through the background_color global, so the window and later readers
    // of that global start from the same value derived from theme_main.
    set_global("background_color", background.attr("clear_color")(global("theme_main")));
    window.attr("clearcolor") = global("background_color");
    take_back_key(window);
    py::object root_layout = background(py::arg("theme") = global("theme_main"));
    self.attr("root_layout") = root_layout;
    // This must come before the widgets are built: the tour overlay is constructed with the
    // language global, and would otherwise get the value from before detection.
    if (py::bool_(global("IS_FIRST_TIME_RUN"))) adopt_device_language();

    py::object slide = global("SlideTransition")(py::arg("direction") = "up");
    py::object sm = global("ScreenManager")(py::arg("transition") = slide);
    self.attr("sm") = sm;
    py::object splash = global("SplashScreen")(py::arg("name") = "splash");
    self.attr("splash_screen") = splash;
    sm.attr("add_widget")(splash);
    // A ScreenManager finds current by name among the screens it has, so the splash screen has to
    // be added first. load_gui_single follows the same order for its own screen.
    sm.attr("current") = "splash";
    root_layout.attr("add_widget")(sm);
    add_tour_overlay(self, root_layout);

    // Started last because the thread schedules load_gui_single, which reads self.sm, and the tour
    // reads self.tour_overlay; both are set by now. The method is looked up on self, so it is the
    // one register_app binds under that name.
    toolkit::start_thread(self.attr("initialize_game_screen"), true);
    return root_layout;
}

// The advertisement unit of the platform's part of game_params["ad"].
py::object ad_unit(const char* id_key) {
    // id_key names a global that holds the key, not the key itself. On Android,
    // ad_unit("rwd_id_str") reads game_params["ad"]["android"] at the value of the global
    // rwd_id_str. Every platform but Android takes the "ios" part, so callers ask only when
    // IS_MOBILE is true.
    py::object part = global("game_params")["ad"][py::bool_(global("IS_ANDROID")) ? "android" : "ios"];
    return part[global(id_key)];
}

void check_user_and_server() {
    // IS_LOGGED_IN is read after this returns, so a change made during the check decides the
    // branch below. A signed-in player on mobile gets a rewarded advertisement preloaded and a
    // guest an interstitial one; elsewhere neither is loaded.
    global("check_user_info")(global("token_manager"), global("api_client"));
    const bool mobile = py::bool_(global("IS_MOBILE"));
    if (py::bool_(global("IS_LOGGED_IN"))) {
        global("set_game_parameters")(py::arg("apiclient") = global("api_client"));
        if (mobile) global("AdMob").attr("preloadRewarded")(ad_unit("rwd_id_str"));
    } else if (mobile) {
        global("AdMob").attr("preloadInterstitial")(ad_unit("int_id_str"));
    }
}

// On the start-up thread. The single-player screen opens whatever the checks met: an error
// in one of them is logged, and the splash screen does not stay for good. Without the server
// nobody can be signed in: a stored sign-in's account leaves nothing in this session, and the
// guest's records are loaded as the session check loads them.
void initialize_game_screen(py::object self) {
    toolkit::sleep_released(kStartupPause * round::pace());
    try {
        if (!py::bool_(global("NO_AUDIO_DRIVER"))) {
            // Put on the clock before the checks begin, so a slow answer from the server does not
            // delay the request to load sounds.
            toolkit::schedule_once(logged_clock_call(self, "load_sounds_async"), kHandOverDelay);
        }
        if (py::bool_(global("isConnected"))) {
            check_user_and_server();
        } else {
            start_without_the_server(global("token_manager"));
        }
    } catch (py::error_already_set& error) {
        // An error that is not an ordinary one leaves the function here, and load_gui_single is
        // then not scheduled.
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error_with_trace(error, "Start-up checks failed: %s", error.value());
    }
    toolkit::schedule_once(logged_clock_call(self, "load_gui_single"), kHandOverDelay);
}

// self is bound in advance by load_gui_single; the clock adds the elapsed time, which the unused
// args take up. The attributes are read when the call fires, not when it is scheduled.
void start_tour(const py::object& self, const py::args&) {
    global("start_single_player_tour")(py::arg("overlay") = self.attr("tour_overlay"), py::arg("screen") = self.attr("single_player_screen"),
             py::arg("language") = global("language"));
}

void load_gui_single(py::object self) {
    py::object sm = self.attr("sm");
    // The attribute does not exist before the first call, hence the default of None. A later call
    // keeps the screen already built and only switches to it; adding a second one would put two
    // screens of the same name in the manager.
    if (py::getattr(self, "single_player_screen", py::none()).is_none()) {
        toolkit::log_info("load_gui_single: creating SinglePlayerScreen");
        self.attr("single_player_screen") = global("SinglePlayerScreen")(py::arg("name") = "single_player");
        sm.attr("add_widget")(self.attr("single_player_screen"));
        toolkit::set_aside_lasting_objects(toolkit::LastingSince::TableStands);
    } else {
        toolkit::log_info("load_gui_single: SinglePlayerScreen already exists; just switching");
    }
    sm.attr("current") = "single_player";
    set_screen_attr("game_app", self.attr("single_player_screen"));
    show_notices_held_for_the_table();
    global("on_theme_selected")(py::none(), global("background_theme"));
    global("hideshow_assign_button")(true);
    if (py::bool_(global("IS_FIRST_TIME_RUN"))) {
        toolkit::schedule_once(toolkit::bind_partial(py::cpp_function(&start_tour, py::name("start_tour")), self),
                               kTourDelay);
    }
    if (py::bool_(global("NO_AUDIO_DRIVER"))) {
        // This warning is in English only when the language is "ENG".
        const bool english = global("language").equal(py::str("ENG"));
        global("open_warning_popup")(english ? kSoundDeviceTitle.eng : kSoundDeviceTitle.chn,
                                     english ? kSoundDeviceMessage.eng : kSoundDeviceMessage.chn);
    }
}

}  // namespace

// Kivy calls build and the on_ methods by these names, and build and initialize_game_screen look
// up their follow-up methods by name too, so a name changed here must change at those places as
// well.
void register_app(py::module_&) {
    toolkit::ClassBuilder builder("TabloraApp", kModuleName, {global("App")});
    builder.method("build", &build, py::arg("self"))
        .method("preload_sound", &preload_sound, py::arg("self"), py::arg("file_path"))
        .method("load_sounds_async", &load_sounds_async, py::arg("self"))
        .method("stop_sounds", &stop_sounds, py::arg("self"))
        .method("initialize_game_screen", &initialize_game_screen, py::arg("self"))
        .method("load_gui_single", &load_gui_single, py::arg("self"))
        .method("on_start", &on_start, py::arg("self"))
        .method("on_pause", &on_pause, py::arg("self"))
        .method("on_resume", &on_resume, py::arg("self"))
        .method("on_stop", &on_stop, py::arg("self"));
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::app
