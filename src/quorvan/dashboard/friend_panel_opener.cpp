// initialize_friend_panel and on_open_friend_panel: a new friends service and a new friends
// panel over the table for an opening by a signed-in player. One panel at a time: while the
// table shows one, an opening keeps it as it is (its lists and the friends ticked to play). The
// panel, or the notice for a guest, is a layer asked for from the press on (popup_frame.hpp).
// A panel is built and laid out in one frame and put on the table two frames later
// (show_once_built); meanwhile it counts as the table's panel, and presses on the area it will
// cover go nowhere, as they would reach the panel once it is there.
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/kivy_values.hpp"
#include "toolkit/openings.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::dashboard {

namespace {

constexpr double kOpeningDelay = 0.1;

// The opener's notice is English only for "ENG"; any other language reads Chinese.
py::str english_or_chinese(const Bilingual& text) {
    return py::str(global("language").equal(py::str("ENG")) ? text.eng : text.chn);
}

void show_sign_in_notice(const py::object& title, const py::object& message, const py::args&) {
    guarded_action("The friends panel's notice", global("language"),
                   [&] { global("open_warning_popup")(title, message); });
}

void open_panel_later(const py::object& service, const py::args&) {
    guarded_action("Opening the friends panel", global("language"), [&] { global("on_open_friend_panel")(service); });
}

// The friends panel the table shows, or None. The panel's module is loaded by the first opening.
py::object shown_friends_panel() {
    py::object loaded = import_name("sys", "modules").attr("get")("QuorvCode.friendpanel");
    py::object table = table_widget();
    if (loaded.is_none() || table.is_none()) return py::none();
    py::object panel_class = loaded.attr("FriendsPanel");
    for (py::handle child : table.attr("children")) {
        if (py::isinstance(child, panel_class)) return py::reinterpret_borrow<py::object>(child);
    }
    return py::none();
}

constexpr const char* kComingPanel = "_coming_friends_panel";
constexpr const char* kComingOpening = "_coming_friends_panel_opening";

// The panel built and not on the table yet, or None.
py::object coming_friends_panel() {
    py::object table = table_widget();
    return table.is_none() ? py::none() : py::getattr(table, kComingPanel, py::none());
}

bool table_shows_friends_panel() { return !shown_friends_panel().is_none() || !coming_friends_panel().is_none(); }

// The built panel goes on the table it was built for, if that table still shows no other.
// The table has no coming panel any more; false when `panel` was not the one coming.
bool take_coming_panel(const py::object& table, const py::object& panel) {
    if (!py::getattr(table, kComingPanel, py::none()).is(panel)) return false;
    table.attr(kComingPanel) = py::none();
    table.attr(kComingOpening) = py::none();
    return true;
}

void lay_built_panel(const py::object& table, const py::object& panel, const py::args&) {
    if (take_coming_panel(table, panel)) table.attr("add_widget")(panel);
}

void forget_built_panel(const py::object& table, const py::object& panel, const py::args&) {
    take_coming_panel(table, panel);
}

// A press the panel will take once on the table: one on the area it covers, as laid out.
bool covered_by_panel(const py::object& table, const py::object& panel, const py::object& touch) {
    const py::tuple at = table.attr("to_widget")(*touch.attr("pos"));
    return py::bool_(panel.attr("collide_point")(*at));
}

void initialize_friend_panel(const py::object& /*instance*/, const py::object& popup) {
    guarded_action("initialize_friend_panel", global("language"), [&] {
        if (!py::bool_(global("IS_LOGGED_IN"))) {
            py::cpp_function notice(&show_sign_in_notice, py::name("show_sign_in_notice"));
            popups::open_after(kOpeningDelay, toolkit::bind_partial(notice, english_or_chinese(text::kFriendFeatureTitle),
                                                                    english_or_chinese(text::kFriendFeatureSignIn)));
            return;
        }
        if (table_shows_friends_panel()) {
            if (!popup.is_none()) popup.attr("dismiss")();
            return;
        }
        py::object friend_link = import_name("QuorvCode.services.friendlink", "FriendLink");
        py::object service = friend_link(global("api_client"));
        if (!popup.is_none()) popup.attr("dismiss")();
        py::cpp_function open(&open_panel_later, py::name("open_friend_panel_later"));
        popups::open_after(kOpeningDelay, toolkit::bind_partial(open, service));
    });
}

void on_open_friend_panel(const py::object& friend_service) {
    if (table_shows_friends_panel()) return;  // two openings in one frame
    py::object friends_panel = import_name("QuorvCode.friendpanel", "FriendsPanel");
    py::object panel = friends_panel(py::arg("service") = friend_service, py::arg("language") = global("language"),
                                     py::arg("my_nickname") = app::own_nickname(),
                                     py::arg("btn_bg_color") = global("button_color"),
                                     py::arg("btn_text_color") = global("bn_text_color"));
    panel.attr("pos_hint") = popups::centred();
    panel.attr("size_hint") = share(1.0, 0.9);
    panel.attr("bg_color") = toolkit::opaque_colour(0.06, 0.07, 0.09);
    panel.attr("font_name") = global("font_regular");
    panel.attr("font_sp") = font_size();
    panel.attr("top_bar_ratio") = 0.06;
    panel.attr("info_bar_ratio") = 0.06;
    panel.attr("list_ratio") = 0.85;
    panel.attr("apply_theme")();
    // Laid out now at the size the table gives it, drawn two frames later.
    py::object table = table_widget();
    panel.attr("size") = py::make_tuple(table.attr("width"), py::object(table.attr("height")) * py::float_(0.9));
    panel.attr("center") = table.attr("center");
    table.attr(kComingPanel) = panel;
    static auto* lay = new py::object(py::cpp_function(&lay_built_panel, py::name("lay_built_friends_panel")));
    static auto* forget = new py::object(py::cpp_function(&forget_built_panel, py::name("forget_built_friends_panel")));
    static auto* covered = new py::object(py::cpp_function(&covered_by_panel, py::name("covered_by_friends_panel")));
    table.attr(kComingOpening) =
        popups::show_once_built(toolkit::bind_partial(*lay, table, panel), toolkit::bind_partial(*forget, table, panel),
                                toolkit::bind_partial(*covered, table, panel));
}

}  // namespace

bool close_friends_panel() {
    if (!coming_friends_panel().is_none()) {
        toolkit::cancel_opening(table_widget().attr(kComingOpening));  // its cancel forgets the panel
        return true;
    }
    py::object panel = shown_friends_panel();
    if (panel.is_none()) return false;
    panel.attr("close_panel")();
    return true;
}

void define_friend_panel_opener(py::module_& m) {
    m.def("initialize_friend_panel", &initialize_friend_panel, py::arg("instance"), py::arg("popup") = py::none(),
          "Opens a friends panel over the table for a signed-in player, closing `popup` first.");
    m.def("on_open_friend_panel", &on_open_friend_panel, py::arg("friend_service"),
          "Lays a new friends panel on `friend_service` over the table of the active screen.");
}

}  // namespace quorv::quorvan::dashboard
