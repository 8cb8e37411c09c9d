#pragma once
// The friends panel: its rows, the panel itself and the referral mail, declared in the
// order the module loads them. The panel's methods are spread over one file per area.
#include <pybind11/pybind11.h>

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "toolkit/class_builder.hpp"

namespace quorv::friendpanel {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.friendpanel";

// The most rows one list of the panel shows (the friends, each list of requests, the open
// tables), the first ones in the server's order. Rows are built on the UI thread, some 10 ms
// each here and as much again to draw them, so a list of thousands would stop the game.
inline constexpr std::size_t kMostRowsPerList = 20;
// Rows built per frame while a list fills, so that no frame holds the UI thread for long.
inline constexpr std::size_t kFriendRowsPerSlice = 4;
inline constexpr std::size_t kTableRowsPerSlice = 5;
inline constexpr const char* kDownloadPageSetting = "download_page";
// English only, as the other load failures.
inline constexpr const char* kFriendsLoadFailure = "Failed to load friends";

// The toolkit, widget kit, platform, logger and binder names the module binds when it loads.
void take_module_names(py::module_& m);

// DOWNLOAD_PAGE_URL: the deployment settings' "download_page"; ValueError when it is missing.
py::str download_page(const py::module_& m);

void declare_friend_row(py::module_& m);     // FriendRow
void declare_table_row(py::module_& m);      // TableRow
void declare_friends_panel(py::module_& m);  // FriendsPanel
void declare_referral_mail(py::module_& m);  // quote_relaxed, open_mail_client, send_email

// The panel's areas: layout and theme; list refresh; friend actions and play-together;
// friend requests and the invitation popup; table hand-over and closing; the referral popup.
void add_panel_layout(toolkit::ClassBuilder& cls);
void add_list_refresh(toolkit::ClassBuilder& cls);
void add_friend_actions(toolkit::ClassBuilder& cls);
void add_friend_requests(toolkit::ClassBuilder& cls);
void add_table_handover(toolkit::ClassBuilder& cls);
void add_referral_popup(toolkit::ClassBuilder& cls);

// The panel's calls to the friends service. start_panel_call writes the loading line, runs
// call() on the panel's worker (the panel's calls run one at a time, in the order made) and
// on_result(outcome) on the UI thread once it is there; a call that raised writes `failure`
// instead. drop_calls_when_closed makes a panel taken off its table drop the answers still
// coming, so nothing of a closed panel is touched.
void start_panel_call(const py::object& panel, const char* name, const py::object& call, const py::object& on_result,
                      const char* failure);
void drop_calls_when_closed(const py::object& panel);

// On the worker: service.list_friends(), list_inbox() and list_outbox(), in this order, as they
// answered. On the UI thread: the list rebuilt from them, friends, then incoming and outgoing
// requests, restyled, with the count line or the last load's failure.
py::tuple load_lists(const py::object& service);
void show_lists(const py::object& panel, const py::tuple& lists);

// m.<name> of this module, read at the moment of use.
py::object module_name(const char* name);

// The texts' language tests: "CHN" picks Chinese, "ENG" English, each exactly.
bool is_chinese(const py::handle& language);
bool is_english(const py::handle& language);

// The text of `english` or `chinese` for the widget's `language` (Chinese only for "CHN").
const char* pick(const py::handle& widget, const char* english, const char* chinese);

// A text for a StringProperty: None as the empty text, text as it is, anything else by str().
py::str text_of(const py::handle& value);

// Rows: a press handed to the row's controller by name (nothing while it has none); the
// background following the row; styles stored by name, a none keeping the current one.
void call_controller(const py::object& row, const char* method, const py::tuple& arguments);
void update_row_background(py::object row, const py::args&);
void store_given_styles(const py::object& row, std::initializer_list<std::pair<const char*, py::object>> styles);

// The start every row's constructor shares: its own keywords (language and the two button
// colours) taken out, the box layout built with the rest, the fixed horizontal layout of
// dp(32) height with `spacing` and `padding`, and the background following the row.
void init_row_base(const py::object& row, py::dict& kwargs, const toolkit::SuperInit& super_init, double spacing,
                   double padding);

// The panel's list filled with make_row(panel, item) for each of `items`, a slice of rows
// per frame (the first at once); it replaces a fill of the list still running.
using RowMaker = py::object (*)(py::object panel, py::tuple item);
void fill_list(const py::object& panel, const py::list& items, RowMaker make_row, std::size_t per_slice);

// A row styled as the panel's apply_theme styles the rows of its list, and of its height.
void style_row(const py::object& panel, const py::handle& row);
double row_height(const py::object& panel);

// [1, 1, 1, 1].
py::list opaque_white();

// {"center_x": 0.5, "center_y": 0.5} or {"center_y": 0.5}.
py::dict centred();
py::dict centred_vertically();

}  // namespace quorv::friendpanel
